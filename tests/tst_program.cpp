// SPDX-License-Identifier: GPL-3.0-or-later

#include "Program.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

namespace {
// A window that notes whether the program was already ending when it was closed.
class Watcher : public QWidget {
public:
    explicit Watcher(const Program& program)
        : m_program(program)
    {
    }
    std::optional<bool> endingWhenClosed;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        endingWhenClosed = m_program.isEnding();
        event->accept();
    }

private:
    const Program& m_program;
};

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    // The fixture's check cannot be used here: its platform has a TestProgram of its own.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }
    void endQuitsTheEventLoop();
    void endSignalAsksForTheEnd_data();
    void endSignalAsksForTheEnd();
    void quitEventAsksForTheEnd();
    void endDuringTheUnloadEndsAtOnce_data();
    void endDuringTheUnloadEndsAtOnce();
    void signalsGetTheirHandlingBack();
    // Last: it ends the program outside an event loop.
    void handOffGoesOnUntilTheEnd();
};

void TestProgram::handOffGoesOnUntilTheEnd()
{
    // A batch's thread asks between two entries; the window's thread ends the program.
    Program program;
    bool before = false;
    std::thread([&] { before = program.handOff(); }).join();
    QVERIFY(before);
    program.end();
    bool after = true;
    std::thread([&] { after = program.handOff(); }).join();
    QVERIFY(!after);
    QVERIFY(program.isEnding());
}

void TestProgram::endQuitsTheEventLoop()
{
    Program program;
    Watcher window(program);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(!program.isEnding());
    QTimer::singleShot(0, [&] { program.end(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); }); // only if end() did not quit
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(program.isEnding());
    // Quitting closes the windows, and their handlers see the program ending already.
    QVERIFY(window.endingWhenClosed.has_value());
    QCOMPARE(*window.endingWhenClosed, true);
}

void TestProgram::endSignalAsksForTheEnd_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestProgram::endSignalAsksForTheEnd()
{
    QFETCH(int, signal);
    Program program;
    int asked = 0;
    program.watchSystemEnd([&] {
        ++asked;
        program.end();
    });
    // Without the watch the signal would end this test process at once.
    QCOMPARE(::raise(signal), 0);
    QCOMPARE(asked, 0); // nothing runs inside the signal handler
    QTRY_COMPARE(asked, 1);
    QVERIFY(program.isEnding());
    // A second signal while ending asks nothing more.
    QCOMPARE(::raise(signal), 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(asked, 1);
}

void TestProgram::quitEventAsksForTheEnd()
{
    // The session manager's quit arrives as a Quit event to the application.
    Program program;
    int asked = 0;
    program.watchSystemEnd([&] {
        ++asked;
        program.end();
    });
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    QCOMPARE(asked, 1);
    QVERIFY(program.isEnding());
}

void TestProgram::endDuringTheUnloadEndsAtOnce_data()
{
    QTest::addColumn<int>("begunBy"); // the end signal that begins the unload, 0 for the user's Exit
    QTest::addColumn<int>("signal");  // the one that comes while the unload waits
    QTest::newRow("Exit, then SIGTERM") << 0 << SIGTERM;
    QTest::newRow("Exit, then SIGHUP") << 0 << SIGHUP;
    QTest::newRow("SIGTERM, then SIGTERM") << int(SIGTERM) << SIGTERM;
    QTest::newRow("SIGHUP, then SIGTERM") << int(SIGHUP) << SIGTERM;
}

void TestProgram::endDuringTheUnloadEndsAtOnce()
{
    // The unload step waits in an event loop of its own, as it does while its report is up and
    // nobody answers it. An end signal then ends the program: both event loops are left.
    QFETCH(int, begunBy);
    QFETCH(int, signal);
    Program program;
    int unloads = 0;
    int waitEnded = -1;
    const auto unload = [&] {
        ++unloads;
        QEventLoop wait;
        QTimer::singleShot(0, [&] { ::raise(signal); });
        QTimer::singleShot(20000, &wait, [&] { wait.exit(2); }); // only if nothing ended it
        waitEnded = wait.exec();
    };
    program.watchSystemEnd([&] { program.endAfter(unload); });
    if (begunBy)
        QTimer::singleShot(0, [&] { ::raise(begunBy); });
    else
        QTimer::singleShot(0, [&] { program.endAfter(unload); });
    QTimer::singleShot(30000, [] { QCoreApplication::exit(1); }); // only if nothing ended it
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(waitEnded, 0);
    QCOMPARE(unloads, 1); // not begun again
    QVERIFY(program.isEnding());
}

void TestProgram::signalsGetTheirHandlingBack()
{
    struct sigaction before {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        Program program;
        program.watchSystemEnd([] {});
        struct sigaction watching {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &watching), 0);
        QVERIFY(watching.sa_handler != before.sa_handler);
    }
    struct sigaction after {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &after), 0);
    QVERIFY(after.sa_handler == before.sa_handler); // QtTest's own handler, here
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
