// SPDX-License-Identifier: GPL-3.0-or-later

#include "MainWindowFixture.h"
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
// What the box looked like when it came up.
struct Seen {
    // Stays false until the poll meets a visible box, so a record that still holds only defaults
    // cannot pass for a real one.
    bool found = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
};

// Waits for the modal box, records it, then answers it as a user would.
void answerWhenShown(Seen& seen, const QString& action, int triesLeft = 500)
{
    // A single shot that arms the next one itself: 500 tries left means at most 501 looks 10 ms
    // apart, about five seconds. The lambda outlives this call, so action is copied, while seen is
    // held by reference and must live until the last shot.
    QTimer::singleShot(10, [&seen, action, triesLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The cast gives null both when no modal widget is active and when it is not a
        // QMessageBox; either way the poll goes on.
        if (!box || !box->isVisible()) {
            if (triesLeft > 0)
                answerWhenShown(seen, action, triesLeft - 1);
            return;
        }
        // Everything is recorded before the box is answered, because the answer closes it.
        seen.found = true;
        seen.text = box->text();
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        // Turns the button pointer into its enum value, which can be compared after the box is
        // gone.
        seen.defaultButton = box->standardButton(box->defaultButton());
        seen.format = box->textFormat();
        seen.parent = box->parentWidget();
        // The key goes to the box and not to a button, so the box itself decides which answer
        // Escape stands for.
        if (action == QLatin1String("Escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // Any action other than "Yes" or "No" presses Ok.
        const QMessageBox::StandardButton which = action == QLatin1String("Yes")  ? QMessageBox::Yes
                                                  : action == QLatin1String("No") ? QMessageBox::No
                                                                                  : QMessageBox::Ok;
        // button() returns null for a button the box does not hold. Rejecting the box then still
        // ends show(), so the test goes on to its comparisons and does not hang.
        if (QAbstractButton* button = box->button(which))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            box->reject(); // the button is missing: the comparison below reports it
    });
}
} // namespace

// Tests QtMessageBox through a real modal box. Each test calls answerWhenShown() before show(),
// because show() returns only once the box is answered, and the timer fires from the event loop
// that runs meanwhile. The Seen record carries what the box displayed back to the test, which
// checks it after show() has returned.
class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void showsAndAnswers_data();
    void showsAndAnswers();
    void opensOverItsParent();
};

void TestMessageBox::showsAndAnswers_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("buttons"); // MessageBox::Buttons
    QTest::addColumn<int>("icon");    // MessageBox::Icon
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("shownTitle");

    const int ok = int(MessageBox::Buttons::Ok);
    const int yesNo = int(MessageBox::Buttons::YesNo);
    const int information = int(MessageBox::Icon::Information);
    const int exclamation = int(MessageBox::Icon::Exclamation);

    // An empty title is expected to come out as the program's title; rows with their own title
    // keep it.
    QTest::newRow("OK, program title") << "Select files first." << ok << information << ""
                                       << "Ok" << 1 << "Select files first."
                                       << "Kestrune";
    QTest::newRow("Yes") << "Rename 3 files?\rSure?" << yesNo << information << "Confirm"
                         << "Yes" << 6 << "Rename 3 files?\nSure?"
                         << "Confirm";
    // Each carriage return becomes one line feed, so two in a row leave the empty line in place.
    QTest::newRow("No") << "One\r\rThree" << yesNo << exclamation << ""
                        << "No" << 7 << "One\n\nThree"
                        << "Kestrune";
    // Escape presses no button here, yet the answer must be 7, the same as a click on No.
    QTest::newRow("Escape on Yes/No is No") << "Delete?" << yesNo << information << ""
                                            << "Escape" << 7 << "Delete?"
                                            << "Kestrune";
    QTest::newRow("Escape on OK is OK") << "Done" << ok << exclamation << "Error"
                                        << "Escape" << 1 << "Done"
                                        << "Error";
    // Tags and the entity must come back unchanged; only the carriage return between them is
    // converted.
    QTest::newRow("markup shown as written") << "<b>a.mp3</b>\r&amp;" << ok << exclamation << ""
                                             << "Ok" << 1 << "<b>a.mp3</b>\n&amp;"
                                             << "Kestrune";
}

void TestMessageBox::showsAndAnswers()
{
    QFETCH(QString, prompt);
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(QString, shownText);
    QFETCH(QString, shownTitle);

    QtMessageBox box;
    Seen seen;
    answerWhenShown(seen, action);
    // A QString copy detaches on write, so it keeps the old text if the call should alter prompt.
    const QString handed = prompt;
    const MessageBox::Answer result = box.show(prompt, MessageBox::Buttons(buttons), MessageBox::Icon(icon), title);

    // Comes first because QVERIFY leaves the function on failure; without a recorded box the
    // comparisons below would only meet the defaults of Seen.
    QVERIFY(seen.found);
    QCOMPARE(int(result), answer); // the documented numbers 1, 6 and 7
    QCOMPARE(prompt, handed);
    QCOMPARE(seen.text, shownText);
    QCOMPARE(seen.title, shownTitle);
    QCOMPARE(seen.format, Qt::PlainText);
    const bool isYesNo = MessageBox::Buttons(buttons) == MessageBox::Buttons::YesNo;
    QCOMPARE(seen.buttons,
             isYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.defaultButton, isYesNo ? QMessageBox::Yes : QMessageBox::Ok);
    QCOMPARE(seen.icon,
             MessageBox::Icon(icon) == MessageBox::Icon::Exclamation ? QMessageBox::Warning : QMessageBox::Information);
}

void TestMessageBox::opensOverItsParent()
{
    QWidget window;
    window.show();
    // The parent has to be on screen before the box is opened over it.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QtMessageBox box(&window);
    Seen seen;
    answerWhenShown(seen, "Ok");
    // Called without a title, which the parameter's default covers.
    QCOMPARE(box.show("Hello", MessageBox::Buttons::Ok, MessageBox::Icon::Information), MessageBox::Ok);
    QVERIFY(seen.found);
    // Compares addresses only, so it proves that the box got this very window as its parent.
    QCOMPARE(seen.parent, &window);
}

// Creates a QApplication, which the widgets and modal boxes in these tests require.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
