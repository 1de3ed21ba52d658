// SPDX-License-Identifier: GPL-3.0-or-later

// The main window as created and first shown: its controls, their states, the lamps and the menu.
#include "FileListBox.h"
#include "MainWindowFixture.h"
#include "MethodRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Builds a real Form1 on the fixture's own environment and reads back what a user would meet:
// window frame, captions, enabled states, lamp colours, menu and tab order. Two kinds of start are
// used: constructing Form1 straight from the platform shows it before any loading, while start()
// and startIn() give a running window. The tests share no state, since each one makes its own
// MainWindowFixture, and that fixture is gone by the time cleanup() looks for leftovers.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void windowIsFixedWithoutMaximise();
    void initialStates();
    void optionCaptionsAndTooltips_data();
    void optionCaptionsAndTooltips();
    void lampsShowGreenUntilIdleLampHidden();
    void menuIsHiddenPopUp();
    void focusStartsInPrefixAndFollowsTabIndex();
    void pictureButtonsCarryTheirWords();
    void cleanup();
};

// The fixed size comes from equal minimum and maximum sizes, and the missing maximise button is a
// separate window flag, so both are checked.
void TestMainWindow::windowIsFixedWithoutMaximise()
{
    MainWindowFixture fixture;
    Form1& form = fixture.start();
    QCOMPARE(form.windowTitle(), QStringLiteral("QuorVane Ver 1.7"));
    // At 96 dpi a pixel is 15 twips: 6150 / 15 = 410 and 7170 / 15 = 478.
    QCOMPARE(form.size(), QSize(410, 478)); // 6150 x 7170 twips
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!form.windowIcon().isNull());
    // Centred on its screen.
    const QRect screen = form.screen()->availableGeometry();
    // One pixel of slack, because QRect::center() rounds to whole pixels and an odd and an even
    // width cannot share an exact centre.
    QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(form.frameGeometry().center().y() - screen.center().y()) <= 1);
}

// The form is only constructed here, never started, so these are the values before settings or
// files can change them.
void TestMainWindow::initialStates()
{
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    QCOMPARE(form.Text1->text(), QString());
    QVERIFY(form.Text1->isEnabled());
    QCOMPARE(form.Text2->text(), QStringLiteral("1"));
    QVERIFY(!form.Text2->isEnabled());
    QVERIFY(form.Text2->alignment() & Qt::AlignHCenter);
    QVERIFY(form.Text3->text().isEmpty() && !form.Text3->isEnabled());
    QVERIFY(form.Text4->text().isEmpty() && !form.Text4->isEnabled());
    QVERIFY(form.Option5->isChecked());
    QVERIFY(!form.Check1->isChecked());
    QVERIFY(form.Check2->isChecked());
    QVERIFY(form.Command1->isEnabled());
    // The box shows a text although its list is empty: construction alone adds no file types.
    QCOMPARE(form.Combo1->currentText(), QStringLiteral("Combo1"));
    QCOMPARE(form.Combo1->count(), 0);
    QCOMPARE(form.Label4->text(), QString());
    QCOMPARE(form.Label1->text(), QStringLiteral("Prefix Name :"));
    QCOMPARE(form.Label2->text(), QStringLiteral("Increment start with :"));
    QCOMPARE(form.Label3->text(), QStringLiteral("File Type (ext) :"));
    QCOMPARE(form.Label5->text(), QStringLiteral("with"));
    QCOMPARE(form.Check1->text(), QStringLiteral("Preview Images"));
    QCOMPARE(form.Check2->text(), QStringLiteral("Confirm Rename"));
    QCOMPARE(form.Check1->toolTip(),
             QStringLiteral(" Enable this and Double Click on filename to see preview (*.jpg,*.jpeg,*.bmp,*.ico)"));
    QCOMPARE(form.Check2->toolTip(), QStringLiteral(" Make Rename confirmation On/Off  "));
    QVERIFY(form.Text1->font().bold());
    QVERIFY(form.Label4->font().bold());
    QCOMPARE(form.Label4->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    // QLineEdit cuts text at 32767 characters unless told otherwise, so 40000 characters survive
    // only if the form has raised the limit on these boxes.
    const QString longText(40000, QLatin1Char('x')); // no text box has a length limit
    for (QLineEdit* box : {form.Text1, form.Text2, form.Text3, form.Text4, form.Combo1->lineEdit()}) {
        box->setText(longText);
        QCOMPARE(box->text().size(), longText.size());
    }
    // Checked after the long text went into Combo1 as well; that text has no dot, so there is
    // still no dot position and no extension.
    QCOMPARE(form.FileCount, 0);
    QCOMPARE(form.ExtText, QString());
    QCOMPARE(form.DotPos, 0);
    // No control but the options and check boxes has a tooltip.
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        // findChildren() searches the whole tree, so inner parts such as the combo box's line edit
        // are held to the rule too. The object name in the message tells which widget broke it.
        if (!qobject_cast<QRadioButton*>(widget) && !qobject_cast<QCheckBox*>(widget))
            QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
    }
}

void TestMainWindow::optionCaptionsAndTooltips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");
    // The option's name serves twice: as the row's label in the test output and as the object name
    // that findChild() looks up.
    for (const MethodRow& method : methodRows)
        QTest::newRow(method.option) << method.option << method.caption << method.toolTip;
}

void TestMainWindow::optionCaptionsAndTooltips()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    auto* option = form.findChild<QRadioButton*>(name);
    QVERIFY(option);
    QCOMPARE(option->text(), caption);
    QCOMPARE(option->toolTip(), toolTip);
}

// Reads the colour at the middle of Image3 out of a grab of Picture1. Hiding Image3 must uncover
// red at that same point, and showing it again must cover it, so the lamps are switched by the
// visibility of one widget.
void TestMainWindow::lampsShowGreenUntilIdleLampHidden()
{
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    form.resize(form.size());
    const QPoint lampCentre = form.Image3->geometry().center();
    // The centre is in the coordinates of Image3's parent, so it fits the grabbed picture only
    // while Image3 sits directly in Picture1. grab() also draws a widget that was never shown, but
    // leaves out children hidden explicitly.
    const auto colourAtLamp = [&] { return form.Picture1->grab().toImage().pixelColor(lampCentre); };

    QColor shown = colourAtLamp();
    // The margin of 40 asks for a clear colour, not a shade: green 200 against red 150 passes, 180
    // against 150 does not.
    QVERIFY2(shown.green() > shown.red() + 40, qPrintable(shown.name()));
    form.Image3->hide();
    shown = colourAtLamp();
    QVERIFY2(shown.red() > shown.green() + 40, qPrintable(shown.name()));
    form.Image3->show();
    shown = colourAtLamp();
    QVERIFY2(shown.green() > shown.red() + 40, qPrintable(shown.name()));
}

// The menu must stay out of sight until the right button is released on the selected entry. Its
// items are checked by position, so a new or reordered item has to be entered here too.
void TestMainWindow::menuIsHiddenPopUp()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3"), {"a.mp3"}));
    Form1& form = fixture.form();
    // No menu bar shows, whatever carries the menu.
    for (const QMenuBar* bar : form.findChildren<QMenuBar*>())
        QVERIFY(!bar->isVisible());
    QCOMPARE(form.MyMenu->objectName(), QStringLiteral("MyMenu"));
    QCOMPARE(form.MyMenu->title(), QStringLiteral("MyMenu"));
    QVERIFY(!form.MyMenu->isVisible());
    QVERIFY(!form.MyMenu->menuAction()->isVisible());
    const QList<QAction*> items = form.MyMenu->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0]->objectName(), QStringLiteral("Rename"));
    QCOMPARE(items[0]->text(), QStringLiteral("Rename this file"));
    QCOMPARE(items[1]->objectName(), QStringLiteral("Sp"));
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[2]->objectName(), QStringLiteral("Delete"));
    QCOMPARE(items[2]->text(), QStringLiteral("Delete this file"));
    for (QAction* item : items) {
        QVERIFY(item->shortcut().isEmpty());
        QVERIFY(!item->isChecked());
        QVERIFY(item->isEnabled());
    }

    // The right button on the selected entry pops it up with its corner at the pointer.
    QVERIFY(fixture.clickEntry(QStringLiteral("a.mp3")));
    // Row 0 is a.mp3, the only file made for this test.
    const QPoint entry = form.File1->visualRect(form.File1->model()->index(0, 0)).center();
    const QPoint pointer = form.File1->viewport()->mapToGlobal(entry);
    // The real cursor is put where the event will be sent, so cursor and event agree on the place
    // the menu is expected at. The next line catches a platform that ignores the move.
    QCursor::setPos(pointer);
    QCOMPARE(QCursor::pos(), pointer);
    QTest::mouseRelease(form.File1->viewport(), Qt::RightButton, Qt::NoModifier, entry);
    // This line is reached with the menu still open, so the release handler must not wait for a
    // choice; a menu run with exec() would hold the test here.
    QVERIFY(form.MyMenu->isVisible());
    QVERIFY(form.MyMenu->isWindow());
    QCOMPARE(form.MyMenu->pos(), pointer);
    form.MyMenu->hide();
    form.close();
}

void TestMainWindow::focusStartsInPrefixAndFollowsTabIndex()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"mp3"})); // the first start's filter lists it: Rename is enabled
    Form1& form = fixture.start();
    // Focus belongs to the active window, so the form is made active before its focus is asked
    // for.
    QApplication::setActiveWindow(&form);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.Text1));
    // Tab indexes 0, 2, 3 and 6: Text1, Command1, Command3, Check1.
    const QList<QWidget*> expected{form.Command1, form.Command3, form.Check1};
    for (QWidget* next : expected) {
        // The key goes to whichever widget has the focus now, so the loop walks the chain one link
        // at a time. Tab passes over disabled widgets, which is why Command1 has to be enabled.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// The buttons show a picture and no text, so the accessible name is the only place a screen reader
// can get their words from.
void TestMainWindow::pictureButtonsCarryTheirWords()
{
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    QCOMPARE(form.Command1->accessibleName(), QStringLiteral("Rename"));
    QCOMPARE(form.Command3->accessibleName(), QStringLiteral("Exit"));
    QVERIFY(form.Command1->text().isEmpty());
    QVERIFY(!form.Command1->icon().isNull());
    QCOMPARE(form.Command1->size(), QSize(80, 27));
}

// Qt Test calls this after each test function and each data row, once the test's local fixture and
// form have been destroyed.
void TestMainWindow::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
