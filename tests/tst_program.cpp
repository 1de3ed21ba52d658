// SPDX-License-Identifier: GPL-3.0-or-later

#include "Program.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest>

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
} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void handOffDeliversPendingEvents();
    void endQuitsTheEventLoop();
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

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
