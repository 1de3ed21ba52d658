// SPDX-License-Identifier: GPL-3.0-or-later

// The option buttons and check boxes act on a click anywhere in the rectangle the layout gives
// them, right of their caption too, not only on the indicator and the caption's text.
#include "MainWindowFixture.h"
#include "MethodRows.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

class TestClickAreas : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void clickAtTheRightEndActs_data();
    void clickAtTheRightEndActs();
};

void TestClickAreas::clickAtTheRightEndActs_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("width"); // the layout's, in pixels
    for (const MethodRow& method : methodRows)
        QTest::addRow("%s", qPrintable(QString::fromUtf8(method.caption).remove(QLatin1Char('&'))))
            << method.option << method.place.width();
    QTest::newRow("Preview Images") << "Check1" << 98;
    QTest::newRow("Confirm Rename") << "Check2" << 114;
}

void TestClickAreas::clickAtTheRightEndActs()
{
    QFETCH(QString, control);
    QFETCH(int, width);
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3"), {"a.mp3"})); // every option enabled
    Form1& form = fixture.form();
    auto* button = form.findChild<QAbstractButton*>(control);
    QVERIFY(button && button->isEnabled());
    QCOMPARE(button->width(), width);

    // Another option selected first, so that the click has something to change.
    auto* option = qobject_cast<QRadioButton*>(button);
    if (option)
        (control == QLatin1String("Option3") ? form.Option4 : form.Option3)->click();
    const bool before = button->isChecked();

    // Right of the caption: outside what the style itself would count as the control.
    const QPoint at(button->width() - 2, button->height() / 2);
    QStyleOptionButton look;
    look.initFrom(button);
    look.text = button->text();
    const QRect styleArea = button->style()->subElementRect(
        option ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &look, button);
    QVERIFY2(!styleArea.contains(at), "the caption reaches the right end: the click would prove nothing");

    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(button->isChecked(), option ? true : !before);
    form.close();
}

QTEST_MAIN(TestClickAreas)
#include "tst_clickareas.moc"
