// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's native Wayland platform, as a Wayland-only session gives it: the suite starts a headless
// weston with a runtime folder of its own before the application is made, and runs on Qt's
// "wayland" platform, with no X display. Keys are typed in the process, delivered through the
// real platform window as the Wayland plugin delivers the compositor's. Skipped with the reason
// where weston or Qt's Wayland plugin is missing or the compositor does not come up.
#include "Form1.h"
#include "MainWindowFixture.h"
#include "QuorVaneVersion.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A headless weston in a process group of its own, ended with the suite.
class HeadlessWeston {
public:
    HeadlessWeston();
    ~HeadlessWeston();
    HeadlessWeston(const HeadlessWeston&) = delete;
    HeadlessWeston& operator=(const HeadlessWeston&) = delete;

    bool isRunning() const { return m_pid > 0 && m_whyNot.isEmpty(); }
    const QString& whyNot() const { return m_whyNot; }
    QString runtimeFolder() const { return m_runtime.path(); }
    static QString socketName() { return QStringLiteral("qv-test-wayland"); }

private:
    bool hasEnded();
    QString logTail() const;

    QTemporaryDir m_runtime; // made 0700, as a runtime folder must be
    pid_t m_pid = -1;
    QString m_whyNot;
};

HeadlessWeston::HeadlessWeston()
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty()) {
        m_whyNot = QStringLiteral("weston is not installed (scripts/setup installs it)");
        return;
    }
    if (!m_runtime.isValid()) {
        m_whyNot = QStringLiteral("cannot make a runtime folder");
        return;
    }
    // The helper clients weston starts (panel, on-screen keyboard) outlive it by a moment: they
    // come back to this process to be reaped, not to the machine's init.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    const QByteArray program = QFile::encodeName(weston);
    std::vector<QByteArray> arguments{program,
                                      "--backend=headless-backend.so",
                                      "--socket=" + socketName().toUtf8(),
                                      "--idle-time=0",
                                      "--no-config",
                                      "--log=" + QFile::encodeName(m_runtime.filePath(QStringLiteral("weston.log")))};
    std::vector<QByteArray> environment{"XDG_RUNTIME_DIR=" + QFile::encodeName(m_runtime.path())};
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        if (!variable.startsWith("XDG_RUNTIME_DIR=") && !variable.startsWith("WAYLAND_DISPLAY=") &&
            !variable.startsWith("DISPLAY="))
            environment.push_back(variable);
    }
    const auto pointers = [](std::vector<QByteArray>& strings) {
        std::vector<char*> list;
        for (QByteArray& string : strings)
            list.push_back(string.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    m_pid = ::fork();
    if (m_pid == 0) {
        // A group of its own, for the clients it starts too; and it goes when this process does,
        // however the suite ends.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::execve(program.constData(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (m_pid < 0) {
        m_whyNot = QStringLiteral("weston cannot be started: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    ::setpgid(m_pid, m_pid); // as the child does, whichever of the two runs first

    // Up and listening once its socket is there; a weston that fails ends at once.
    const QString socket = m_runtime.filePath(socketName());
    for (int tries = 0; tries < 200 && !QFile::exists(socket); ++tries) {
        if (hasEnded()) {
            m_whyNot = QStringLiteral("weston ended at start: ") + logTail();
            return;
        }
        ::usleep(50'000);
    }
    if (!QFile::exists(socket))
        m_whyNot = QStringLiteral("weston made no socket within 10 s: ") + logTail();
}

HeadlessWeston::~HeadlessWeston()
{
    if (m_pid <= 0)
        return;
    ::kill(-m_pid, SIGTERM); // weston and the clients it started, all in the group it leads
    for (int tries = 0; tries < 100; ++tries) {
        if (::waitpid(-m_pid, nullptr, WNOHANG) < 0 && errno == ECHILD)
            return;
        ::usleep(50'000);
    }
    ::kill(-m_pid, SIGKILL);
    while (::waitpid(-m_pid, nullptr, 0) > 0) {
    }
}

bool HeadlessWeston::hasEnded()
{
    int status = 0;
    return ::waitpid(m_pid, &status, WNOHANG) == m_pid;
}

QString HeadlessWeston::logTail() const
{
    QFile log(m_runtime.filePath(QStringLiteral("weston.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    return QString::fromLocal8Bit(log.readAll().right(600)).trimmed();
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Stacks unwound in full, for the one leak LeakSanitizer can only name by a library that Mesa's
// driver called from (tests/lsan.supp): the driver itself is unloaded before the report.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
#endif

class TestWayland : public QObject {
    Q_OBJECT
public:
    explicit TestWayland(QString whyNot)
        : m_whyNot(std::move(whyNot))
    {
    }

private slots:
    void initTestCase()
    {
        if (!m_whyNot.isEmpty())
            QSKIP(qPrintable(m_whyNot));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }

    // Qt 6.4's Wayland client may destroy a window's buffer on this thread while its event thread
    // still holds a queued event of that buffer, and then aborts in libwayland (a race fixed in
    // later Qt): the hidden window's events are let through before the window goes.
    static void closeAndSettle(Form1& form)
    {
        form.close();
        QTest::qWait(100);
    }

    void mainWindowShows()
    {
        MainWindowFixture fixture;
        Form1& form = fixture.start();
        QWindow* window = form.windowHandle();
        QVERIFY(window);
        // Exposed by the compositor: it has taken the window's first frame.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), QLatin1String("QuorVane Ver " QUORVANE_VERSION));
        QVERIFY(form.isVisible());
        QVERIFY(form.Text1->isVisible());
        closeAndSettle(form);
    }

    void keysReachThePrefixBox()
    {
        MainWindowFixture fixture;
        Form1& form = fixture.start();
        QWindow* window = form.windowHandle();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(form.focusWidget(), form.Text1);
        for (const char key : {'H', 'i', 't', 's', '_', 'x'})
            QTest::keyClick(window, key);
        QTest::keyClick(window, Qt::Key_Backspace);
        QCOMPARE(form.Text1->text(), QStringLiteral("Hits_"));
        closeAndSettle(form);
    }

private:
    QString m_whyNot;
};

int main(int argc, char* argv[])
{
    HeadlessWeston weston;
    if (weston.isRunning()) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(weston.runtimeFolder()));
        qputenv("WAYLAND_DISPLAY", HeadlessWeston::socketName().toUtf8());
        qunsetenv("DISPLAY");
        // Off screen only where Qt cannot take Wayland: the suite then says why and skips.
        qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
        // A headless weston has no seat, so no keyboard; Qt 6.4's Wayland text-input context
        // then fails on the first typed key. Typing goes through the compose context, which
        // Qt takes under X11 as well.
        qputenv("QT_IM_MODULE", "compose");
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QString whyNot = weston.whyNot();
    if (whyNot.isEmpty() && QGuiApplication::platformName() != QLatin1String("wayland"))
        whyNot = QStringLiteral("Qt's Wayland platform (qt6-wayland) did not start; running on ") +
                 QGuiApplication::platformName();
    TestWayland suite(whyNot);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_wayland.moc"
