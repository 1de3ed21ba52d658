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

// The real hand-off on a clock that moves only when told.
class SteppedProgram : public Program {
public:
    std::chrono::steady_clock::time_point clock{std::chrono::hours(1)};

protected:
    std::chrono::steady_clock::time_point now() const override { return clock; }
};
} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    // The fixture's check cannot be used here: its platform has a TestProgram of its own.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }
    void handOffDeliversPendingEvents();
    void handOffKeepsItsPace_data();
    void handOffKeepsItsPace();
    void endQuitsTheEventLoop();
    void endSignalAsksForTheEnd_data();
    void endSignalAsksForTheEnd();
    void quitEventAsksForTheEnd();
    void endDuringTheUnloadEndsAtOnce_data();
    void endDuringTheUnloadEndsAtOnce();
    void signalsGetTheirHandlingBack();
};

void TestProgram::handOffDeliversPendingEvents()
{
    Program program;
    int delivered = 0;
    QTimer::singleShot(0, [&] { ++delivered; });
    QMetaObject::invokeMethod(
        qApp, [&] { ++delivered; }, Qt::QueuedConnection);
    QCOMPARE(delivered, 0);
    program.handOff();
    QCOMPARE(delivered, 2);
    QVERIFY(!program.isEnding());
}

void TestProgram::handOffKeepsItsPace_data()
{
    QTest::addColumn<int>("afterMs");   // how long after the hand-off that delivered
    QTest::addColumn<bool>("delivers"); // whether the next one delivers what came meanwhile

    QTest::newRow("at once") << 0 << false;
    QTest::newRow("just short of the pace") << 3 << false;
    QTest::newRow("at the pace") << 4 << true;
    QTest::newRow("well after") << 250 << true;
}

void TestProgram::handOffKeepsItsPace()
{
    // A batch hands off between every two entries, tens of microseconds apart; the events are
    // processed at most once a pace, and always once it has passed.
    QFETCH(int, afterMs);
    QFETCH(bool, delivers);
    SteppedProgram program;
    int delivered = 0;
    const auto post = [&] {
        QMetaObject::invokeMethod(
            qApp, [&] { ++delivered; }, Qt::QueuedConnection);
    };
    post();
    program.handOff(); // the first one delivers, whenever it comes
    QCOMPARE(delivered, 1);

    post();
    program.clock += std::chrono::milliseconds(afterMs);
    program.handOff();
    QCOMPARE(delivered, delivers ? 2 : 1);
    program.clock += std::chrono::milliseconds(4);
    program.handOff(); // a pace later, what waited is delivered
    QCOMPARE(delivered, 2);
    QCoreApplication::processEvents(); // nothing left behind for the next test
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
