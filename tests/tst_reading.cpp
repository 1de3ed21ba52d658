// SPDX-License-Identifier: GPL-3.0-or-later

// What the main window shows and tells: check boxes and options drawn whole, the renamed count
// readable at every size, and what a screen reader learns of the count and the lamps.
#include "CountLabel.h"
#include "MainWindowFixture.h"
#include "MethodRows.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

class TestReading : public QObject {
    Q_OBJECT
private slots:
    void indicatorsDrawnWhole();
    void countReadable_data();
    void countReadable();
    void countIsANotificationNamedByTheCount();
    void lampsSayReadyOrBusy();
    void cleanup();
};

void TestReading::indicatorsDrawnWhole()
{
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    QList<QAbstractButton*> buttons{form.Check1, form.Check2};
    for (const MethodRow& method : methodRows) {
        auto* option = form.findChild<QRadioButton*>(method.option);
        QVERIFY2(option, method.option);
        buttons << option;
    }
    for (QAbstractButton* button : buttons) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
        const QRect indicator = button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, button);
        QVERIFY2(button->rect().contains(indicator), qPrintable(QStringLiteral("%1: indicator %2 px high in %3 px")
                                                                    .arg(button->objectName())
                                                                    .arg(indicator.height())
                                                                    .arg(button->height())));
        // Grown about its middle, it still overlaps no other control of its frame.
        for (QWidget* other : button->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != button && other->isVisibleTo(&form))
                QVERIFY2(!other->geometry().intersects(button->geometry()),
                         qPrintable(button->objectName() + QStringLiteral(" overlaps ") + other->objectName()));
        }
    }
}

void TestReading::countReadable_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("shown"); // a window not shown yet gets its controls' moves late
    QTest::newRow("one digit") << "7" << true;
    QTest::newRow("four digits") << "1234" << true;
    QTest::newRow("six digits") << "100000" << true;
    QTest::newRow("seven digits") << "9999999" << true;
    QTest::newRow("seven digits, not shown yet") << "9999999" << false;
}

void TestReading::countReadable()
{
    QFETCH(QString, count);
    QFETCH(bool, shown);
    MainWindowFixture fixture;
    Form1 hidden(fixture.env.platform());
    Form1& form = shown ? fixture.start() : hidden;
    CountLabel* label = form.Label4;
    const int home = label->x();
    QCOMPARE(home, 25); // 345 twips inside the panel's 2-pixel border
    const QRect panel = form.Picture1->contentsRect();
    label->setText(count);

    // Inside the panel's border, and wide enough for the text in the font it is drawn in.
    QVERIFY2(panel.contains(label->geometry()), qPrintable(QStringLiteral("label %1,%2 %3x%4 in panel %5..%6")
                                                               .arg(label->x())
                                                               .arg(label->y())
                                                               .arg(label->width())
                                                               .arg(label->height())
                                                               .arg(panel.left())
                                                               .arg(panel.right())));
    QVERIFY(QFontMetrics(label->textFont()).horizontalAdvance(count) <= label->width());
    // Smaller only when the whole panel is too narrow for the label's own font; where the text fits
    // right of its place it stays there.
    const int natural = QFontMetrics(label->font()).size(Qt::TextSingleLine, count).width();
    if (natural <= panel.width())
        QCOMPARE(label->textFont().pointSizeF(), label->font().pointSizeF());
    else
        QVERIFY(label->textFont().pointSizeF() < label->font().pointSizeF());
    if (home + natural <= panel.left() + panel.width())
        QCOMPARE(label->x(), home);

    // Back to a short count: the label returns to its place and its own font, also once shown.
    label->setText(QStringLiteral("3"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(label->x(), home);
    label->setText(QStringLiteral("12"));
    QCOMPARE(label->x(), home);
    QCOMPARE(label->textFont().pointSizeF(), label->font().pointSizeF());
    form.close();
}

void TestReading::countIsANotificationNamedByTheCount()
{
    MainWindowFixture fixture;
    Form1 form(fixture.env.platform());
    QAccessibleInterface* count = QAccessible::queryAccessibleInterface(form.Label4);
    QVERIFY(count);
    QCOMPARE(count->role(), QAccessible::Notification); // what screen readers speak when it shows
    QCOMPARE(count->text(QAccessible::Name), QString());
    form.Label4->setText(QStringLiteral("42"));
    QCOMPARE(count->text(QAccessible::Name), QStringLiteral("Renamed 42"));
    form.Label4->setText(QStringLiteral(" ")); // the blank of a click in the file list
    QCOMPARE(count->text(QAccessible::Name), QString());
}

void TestReading::lampsSayReadyOrBusy()
{
    MainWindowFixture fixture;
    Form1& form = fixture.start();
    QAccessibleInterface* green = QAccessible::queryAccessibleInterface(form.Image3);
    QAccessibleInterface* red = QAccessible::queryAccessibleInterface(form.Image1);
    QVERIFY(green && red);
    QCOMPARE(green->role(), QAccessible::Graphic);
    QCOMPARE(red->role(), QAccessible::Graphic);
    QCOMPARE(green->text(QAccessible::Name), QStringLiteral("Ready"));
    QCOMPARE(red->text(QAccessible::Name), QStringLiteral("Busy"));

    // Idle: the green lamp covers the red one, which a screen reader does not report either.
    QVERIFY(!green->state().invisible);
    QVERIFY(red->state().invisible);
    form.Image3->hide(); // as while a batch runs
    QVERIFY(green->state().invisible);
    QVERIFY(!red->state().invisible);
    form.Image3->show();
    QVERIFY(!green->state().invisible);
    QVERIFY(red->state().invisible);
    form.close();
}

void TestReading::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

QTEST_MAIN(TestReading)
#include "tst_reading.moc"
