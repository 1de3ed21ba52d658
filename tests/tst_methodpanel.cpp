// SPDX-License-Identifier: GPL-3.0-or-later

// The extension rule and the option buttons' boxes, through the real window.
#include "MainWindowFixture.h"
#include "MethodRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

// Puts filters into Combo1 and selects options by code, mouse and access key, then checks what the
// form derives from them: DotPos, ExtText, PatternLen, and which options and text boxes are
// enabled. The expectations per option come from methodRows. Tests of the rule itself use a Form1
// that was constructed but not started, so no stored filter gets in first; those that click or
// press keys store a filter, start the window and make it active.
class TestMethodPanel : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void extensionRule_data();
    void extensionRule();
    void optionBoxes_data();
    void optionBoxes();
    void unavailableOptionStaysSelected();
    void caseOptionDisablesReplaceBoxes();
    void accessKeysSelectTheirOptions();
};

// DotPos counts from 1 in the trimmed filter and marks the last dot; ExtText is the text from that
// dot on. So " *.mp3" becomes "*.mp3", with 2 and ".mp3". A filter without a dot gives 0 and
// leaves ExtText as the filter before it set it, which is why some rows set two filters.
void TestMethodPanel::extensionRule_data()
{
    QTest::addColumn<QStringList>("filters"); // set one after the other; the last is checked
    QTest::addColumn<int>("dotPos");
    QTest::addColumn<QString>("extText");
    QTest::addColumn<bool>("available");

    QTest::newRow("mp3 entry") << QStringList{" *.mp3"} << 2 << ".mp3" << true;
    QTest::newRow("dot star") << QStringList{".*"} << 1 << ".*" << false;
    QTest::newRow("star dot") << QStringList{"*."} << 2 << "." << false;
    QTest::newRow("Mp3 after mp3") << QStringList{" *.mp3", "Mp3"} << 0 << ".mp3" << true;
    QTest::newRow("Mp3 first") << QStringList{"Mp3"} << 0 << "" << false;
    // A remembered ".mp3" is not enough by itself: after an empty or one-letter filter ExtText
    // still holds it, yet the extension options are off.
    QTest::newRow("empty after mp3") << QStringList{" *.mp3", ""} << 0 << ".mp3" << false;
    QTest::newRow("one letter after mp3") << QStringList{" *.mp3", "x"} << 0 << ".mp3" << false;
    // Blanks are dropped before counting: untrimmed, the dot in " *.* " would be at 3.
    QTest::newRow("all files with blanks") << QStringList{" *.* "} << 2 << ".*" << false;
    // The dots are at 2 and 4, and the last one counts.
    QTest::newRow("several dots") << QStringList{"a.b.wav"} << 4 << ".wav" << true;
    QTest::newRow("all files after mp3") << QStringList{" *.mp3", "*.*"} << 2 << ".*" << false;
}

void TestMethodPanel::extensionRule()
{
    QFETCH(QStringList, filters);
    QFETCH(int, dotPos);
    QFETCH(QString, extText);
    QFETCH(bool, available);

    MainWindowFixture fixture;
    Form1 form(fixture.env.platform()); // not loaded: the first filter of this run is ours
    // All filters go into the same form, because the result can depend on the extension an earlier
    // one left behind.
    for (const QString& filter : filters)
        form.Combo1->setEditText(filter);

    QCOMPARE(form.DotPos, dotPos);
    QCOMPARE(form.ExtText, extText);
    QCOMPARE(form.PatternLen, filters.last().trimmed().size());
    // The options that need an extension follow the rule; the others are never touched by it.
    for (const MethodRow& method : methodRows) {
        auto* option = form.findChild<QRadioButton*>(method.option);
        QVERIFY2(option, method.option);
        // For ".*" the options with needsExtension must be disabled and the others enabled; for
        // "*.mp3" all of them are enabled.
        QVERIFY2(option->isEnabled() == (available || !method.needsExtension), method.option);
    }
    // The replace boxes follow the rule here because Option5 is still selected; another option can
    // close them even with an extension available.
    QVERIFY(form.Text3->isEnabled() == available && form.Text4->isEnabled() == available);
    QVERIFY(form.Text1->isEnabled());
    QVERIFY(!form.Text2->isEnabled());
    QVERIFY(form.Option5->isChecked());
}

// The order of method.boxes has to match the list of boxes in optionBoxes(), which compares the
// two by index.
void TestMethodPanel::optionBoxes_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QList<bool>>("enabled"); // Text1 .. Text4
    QTest::addColumn<QString>("focus");       // empty: the focus stays where it was

    // Proper Case is selected at start: its click is one on the option already selected.
    for (const MethodRow& method : methodRows)
        QTest::newRow(method.option) << method.option << QList<bool>(method.boxes.begin(), method.boxes.end())
                                     << method.focus;
}

void TestMethodPanel::optionBoxes()
{
    QFETCH(QString, option);
    QFETCH(QList<bool>, enabled);
    QFETCH(QString, focus);

    MainWindowFixture fixture;
    // Stored before start() so that the window comes up with an extension; without one, the
    // options that need it would be disabled and ignore the click.
    QVERIFY(fixture.storeSetting(QStringLiteral("FileType"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.start();
    QApplication::setActiveWindow(&form);
    form.Text3->setText(QStringLiteral("_"));
    // The focus is parked on a control that is not an option, so that where it ends up is the work
    // of the click.
    form.Check2->setFocus();
    QTRY_VERIFY(form.Check2->hasFocus());

    auto* button = form.findChild<QRadioButton*>(option);
    // A radio button takes clicks only on its indicator and caption. Six pixels from the left edge
    // hits the indicator, where the default, the widget's centre, could fall beyond a short
    // caption.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
    QVERIFY(button->isChecked());

    const QList<QLineEdit*> boxes{form.Text1, form.Text2, form.Text3, form.Text4};
    for (int i = 0; i < boxes.size(); ++i)
        QVERIFY2(boxes[i]->isEnabled() == enabled[i], qPrintable(boxes[i]->objectName()));
    const QString focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    QCOMPARE(focused, focus.isEmpty() ? option : focus); // a clicked option takes the focus itself
    QCOMPARE(form.Text3->text(), QStringLiteral("_"));   // contents neither read nor cleared
    form.close();
}

// Disabling a radio button does not uncheck it, and the form does not move the selection
// elsewhere. Code that finds an option checked therefore cannot conclude that it is enabled.
void TestMethodPanel::unavailableOptionStaysSelected()
{
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    form.Combo1->setEditText(QStringLiteral(" *.mp3"));
    form.Option1->setChecked(true);
    form.Combo1->setEditText(QStringLiteral("*.*"));
    QVERIFY(!form.Option1->isEnabled());
    QVERIFY(form.Option1->isChecked());
}

// An available extension is needed for the replace boxes but does not suffice: the selected option
// has its say as well. setChecked() emits toggled() and not clicked(), so the boxes must follow
// the change of selection and not only a mouse click.
void TestMethodPanel::caseOptionDisablesReplaceBoxes()
{
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    form.Combo1->setEditText(QStringLiteral(" *.mp3"));
    QVERIFY(form.Text3->isEnabled() && form.Text4->isEnabled());
    form.Option3->setChecked(true);
    QVERIFY(!form.Text3->isEnabled() && !form.Text4->isEnabled());
}

void TestMethodPanel::accessKeysSelectTheirOptions()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.storeSetting(QStringLiteral("FileType"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.start();
    QApplication::setActiveWindow(&form);
    // Access keys are shortcuts of the active window, so a key sent before activation would be
    // lost.
    QTRY_VERIFY(form.isActiveWindow());

    QTest::keyClick(&form, Qt::Key_I, Qt::AltModifier);
    // Waited for, because a button reached by its access key is clicked with a short animation and
    // becomes checked a moment later.
    QTRY_VERIFY(form.Option2->isChecked());
    QVERIFY(form.Text2->isEnabled());

    // P is shared: each press reaches the other of the two, and selects it.
    QSet<QString> reached;
    // Option2 is selected when the loop begins, so neither option that shares P is checked yet.
    // The set ignores which of them comes first, and would hold a single name if both presses
    // reached the same one.
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(form.Option1->isChecked() || form.Option5->isChecked());
        reached << (form.Option1->isChecked() ? QStringLiteral("Option1") : QStringLiteral("Option5"));
    }
    QCOMPARE(reached, (QSet<QString>{"Option1", "Option5"}));
    form.close();
}

QTEST_MAIN(TestMethodPanel)
#include "tst_methodpanel.moc"
