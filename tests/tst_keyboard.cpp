// SPDX-License-Identifier: GPL-3.0-or-later

// The main window and the Rename File dialog with the keyboard and the wheel: the Tab order of
// the layout table, one stop per option group, the arrow keys among the options, Enter on a
// focused button, and the wheel that turns only the focused list.
#include "DriveListBox.h"
#include "FileListBox.h"
#include "Form2.h"
#include "MainWindowFixture.h"
#include "MethodRows.h"
#include "Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>
#include <QtTest>

namespace {
QWidget* focused()
{
    return QApplication::focusWidget();
}

// The object name of the focused control; Combo1's edit field stands for the filter box.
QString focusedName()
{
    QWidget* widget = focused();
    if (!widget)
        return QStringLiteral("<none>");
    if (auto* combo = qobject_cast<QComboBox*>(widget->parentWidget()); combo && combo->lineEdit() == widget)
        return combo->objectName();
    return widget->objectName();
}

// Presses Tab (or Shift+Tab) until the focus is back where it started, noting every stop.
QStringList tabCycle(bool forward)
{
    const QString start = focusedName();
    QStringList stops{start};
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        if (focusedName() == start)
            return stops;
        stops << focusedName();
    }
    stops << QStringLiteral("<no way back>");
    return stops;
}

void wheelOver(QWidget* widget, int notches)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// A wheel notch from the window system first gives the focus to the control under the pointer
// that takes the focus by the wheel (QComboBox does, by default), and then it turns it.
bool takesFocusByWheel(const QWidget* widget)
{
    const QWidget* proxy = widget->focusProxy() ? widget->focusProxy() : widget;
    return (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus &&
           (proxy->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus;
}
} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void tabFollowsTheTabIndexes_data();
    void tabFollowsTheTabIndexes();
    void arrowsMoveAmongTheOptions_data();
    void arrowsMoveAmongTheOptions();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void heldEnterPressesOnce();
    void enterPressesTheDialogsFocusedPicture_data();
    void enterPressesTheDialogsFocusedPicture();
    void wheelTurnsOnlyTheFocusedFilter();
    void wheelTurnsOnlyTheFocusedDriveList();
    void cleanup();
};

void TestKeyboard::tabFollowsTheTabIndexes_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("option"); // clicked before the walk; empty for none
    QTest::addColumn<QStringList>("stops");

    // Tab indexes: Text1 0, Command1 2, Command3 3, Check1 6, Text2 7, the options 10 to 14 and 26,
    // Text4 15, Text3 16, Check2 17, Combo1 21, Dir1 22, File1 23, Drive1 24. Disabled controls and
    // the options that are not selected are no stops.
    QTest::newRow("*.mp3, Proper Case") << " *.mp3"
                                        << ""
                                        << QStringList{"Text1", "Command1", "Command3", "Check1", "Option5", "Text4",
                                                       "Text3", "Check2",   "Combo1",   "Dir1",   "File1",   "Drive1"};
    QTest::newRow("Mp3, Proper Case") << "Mp3"
                                      << "" << QStringList{"Text1",  "Command3", "Check1", "Option5", "Check2",
                                                           "Combo1", "Dir1",     "File1",  "Drive1"};
    QTest::newRow("*.mp3, Incremental") << " *.mp3"
                                        << "Option2"
                                        << QStringList{"Text2",  "Option2", "Check2",   "Combo1",   "Dir1",  "File1",
                                                       "Drive1", "Text1",   "Command1", "Command3", "Check1"};
    QTest::newRow("*.mp3, Replace: its stop after Drive1")
        << " *.mp3"
        << "Option6" << QStringList{"Text3",   "Check2",   "Combo1",   "Dir1",   "File1", "Drive1",
                                    "Option6", "Command1", "Command3", "Check1", "Text4"};
}

void TestKeyboard::tabFollowsTheTabIndexes()
{
    QFETCH(QString, filter);
    QFETCH(QString, option);
    QFETCH(QStringList, stops);
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QString(), filter, {"a.mp3"}));
    Form1& form = fixture.activate();
    if (!option.isEmpty())
        QTest::mouseClick(form.findChild<QRadioButton*>(option), Qt::LeftButton);
    QTRY_COMPARE(focusedName(), stops.first());

    QCOMPARE(tabCycle(true), stops);
    QStringList backwards{stops.first()};
    for (qsizetype i = stops.size() - 1; i > 0; --i)
        backwards << stops.at(i);
    QCOMPARE(tabCycle(false), backwards);
    form.close();
}

void TestKeyboard::arrowsMoveAmongTheOptions_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("selected"); // after the key
    QTest::addColumn<QString>("focus");    // after the key: the option, or the box its click fills

    // Every option available: an arrow goes to the next option of the column, or across to the
    // other column on the same line (the nearest line where that one has none), and at an edge
    // stays. An option reached is clicked, which
    // puts the focus into its box where it has one.
    struct Move {
        Qt::Key key;
        const char* name;
        int columns, lines;
    };
    const Move moves[]{{Qt::Key_Up, "up", 0, -1},
                       {Qt::Key_Down, "down", 0, 1},
                       {Qt::Key_Left, "left", -1, 0},
                       {Qt::Key_Right, "right", 1, 0}};
    for (const MethodRow& from : methodRows) {
        for (const Move& move : moves) {
            const MethodRow* to = move.columns != 0 ? nearestIn(from.column + move.columns, from.line)
                                                    : methodAt(from.column, from.line + move.lines);
            const MethodRow& reached = to ? *to : from;
            const QString focus = to && *reached.focus ? reached.focus : reached.option;
            QTest::addRow("%s %s", from.option, move.name)
                << " *.mp3" << from.option << int(move.key) << reached.option << focus;
        }
    }
    QTest::newRow("unavailable options passed over") << "Mp3"
                                                     << "Option4" << int(Qt::Key_Right) << "Option4"
                                                     << "Option4";
    QTest::newRow("available one reached") << "Mp3"
                                           << "Option4" << int(Qt::Key_Down) << "Option3"
                                           << "Option3";
}

void TestKeyboard::arrowsMoveAmongTheOptions()
{
    QFETCH(QString, filter);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, selected);
    QFETCH(QString, focus);
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QString(), filter, {"a.mp3"}));
    Form1& form = fixture.activate();
    auto* start = form.findChild<QRadioButton*>(from);
    QTest::mouseClick(start, Qt::LeftButton);
    start->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), static_cast<QWidget*>(start));

    QTest::keyClick(start, Qt::Key(key));
    QVERIFY(form.findChild<QRadioButton*>(selected)->isChecked());
    QCOMPARE(focusedName(), focus);
    form.close();
}

void TestKeyboard::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("Rename, Return") << "Command1" << int(Qt::Key_Return);
    QTest::newRow("Rename, keypad Enter") << "Command1" << int(Qt::Key_Enter);
    QTest::newRow("Exit, Return") << "Command3" << int(Qt::Key_Return);
}

void TestKeyboard::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.mp3"), {"a.mp3"}));
    Form1& form = fixture.activate();
    auto* pressed = form.findChild<QPushButton*>(button);
    pressed->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), static_cast<QWidget*>(pressed));
    if (button == QLatin1String("Command1"))
        fixture.env.messages.expect(MessageBox::Ok); // nothing selected: the request to select files

    QTest::keyClick(pressed, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    if (button == QLatin1String("Command1")) {
        QCOMPARE(fixture.env.messages.shown().size(), 1);
        QCOMPARE(fixture.env.messages.shown().first().prompt,
                 QStringLiteral("Please Select the files you want to rename"));
        QVERIFY(!fixture.env.program.isEnding());
        form.close();
    } else {
        QVERIFY(fixture.env.program.isEnding());
        QCOMPARE(fixture.storedSetting(Settings::fileType), QStringLiteral(" *.mp3"));
    }
}

void TestKeyboard::heldEnterPressesOnce()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.mp3"), {"a.mp3"}));
    Form1& form = fixture.activate();
    form.Command1->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), static_cast<QWidget*>(form.Command1));
    fixture.env.messages.expect(MessageBox::Ok);
    QTest::keyPress(form.Command1, Qt::Key_Return);
    for (int i = 0; i < 3; ++i) { // the key's repeats while it is held
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(form.Command1, &repeat);
    }
    QTest::keyRelease(form.Command1, Qt::Key_Return);
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    form.close();
}

void TestKeyboard::enterPressesTheDialogsFocusedPicture_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("files"); // in Music afterwards
    QTest::addColumn<bool>("open");         // the dialog afterwards
    QTest::newRow("Apply") << "Command2" << QStringList{"b.mp3", "typed.mp3"} << false;
    QTest::newRow("Cancel") << "Command1" << QStringList{"a.mp3", "b.mp3"} << false;
    QTest::newRow("name box: nothing") << "Text1" << QStringList{"a.mp3", "b.mp3"} << true;
}

void TestKeyboard::enterPressesTheDialogsFocusedPicture()
{
    QFETCH(QString, button);
    QFETCH(QStringList, files);
    QFETCH(bool, open);
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3", "b.mp3"}, QStringLiteral("a.mp3"), QString(), true);
    QVERIFY(dialog);
    Form1& form = fixture.form();
    QApplication::setActiveWindow(dialog);
    dialog->Text1->setText(QStringLiteral("typed.mp3"));
    auto* target = dialog->findChild<QWidget*>(button);
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), target);

    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(fixture.env.drive.filesIn("Music"), files);
    QCOMPARE(form.form2Exists(), open);
    QVERIFY(fixture.env.messages.shown().isEmpty());
    form.close();
}

void TestKeyboard::wheelTurnsOnlyTheFocusedFilter()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.mp3"), {"a.mp3", "b.mpg"}));
    Form1& form = fixture.activate();
    QTRY_COMPARE(focused(), static_cast<QWidget*>(form.Text1));
    QCOMPARE(form.Combo1->currentText(), QStringLiteral(" *.mp3"));

    // Passing over the box: it takes no focus, nothing changes, nothing is re-listed.
    QVERIFY(!takesFocusByWheel(form.Combo1));
    QVERIFY(!takesFocusByWheel(form.Combo1->lineEdit()));
    wheelOver(form.Combo1->lineEdit(), 1);
    wheelOver(form.Combo1, 1);
    QCOMPARE(form.Combo1->currentText(), QStringLiteral(" *.mp3"));
    QCOMPARE(fixture.entries(), QStringList{"a.mp3"});
    QCOMPARE(focused(), static_cast<QWidget*>(form.Text1));

    // With the focus in the box the wheel picks the next entry, as a pick from the list does.
    form.Combo1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form.Combo1->hasFocus());
    wheelOver(form.Combo1, 1);
    QCOMPARE(form.Combo1->currentText(), QStringLiteral(" *.mpg"));
    QCOMPARE(fixture.entries(), QStringList{"b.mpg"});
    form.close();
}

void TestKeyboard::wheelTurnsOnlyTheFocusedDriveList()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.mp3"), {"a.mp3"}));
    Form1& form = fixture.activate();
    QTRY_COMPARE(focused(), static_cast<QWidget*>(form.Text1));
    QCOMPARE(form.Drive1->drive(), QStringLiteral("c:"));

    // Drive D is not ready: a wheel notch that reached it would show its message.
    QVERIFY(!takesFocusByWheel(form.Drive1));
    wheelOver(form.Drive1, 1);
    QCOMPARE(form.Drive1->drive(), QStringLiteral("c:"));
    QVERIFY(fixture.env.messages.shown().isEmpty());

    form.Drive1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form.Drive1->hasFocus());
    fixture.env.messages.expect(MessageBox::Ok);
    wheelOver(form.Drive1, 1);
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    QCOMPARE(fixture.env.messages.shown().first().prompt,
             QStringLiteral("Cannot Rename Files on a Removable Devices  "));
    QCOMPARE(form.Drive1->drive(), QStringLiteral("c:")); // back to drive C after the message
    form.close();
}

void TestKeyboard::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
