// SPDX-License-Identifier: GPL-3.0-or-later

#include "AtSpiSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

// Builds a private desktop session for accessibility tests: a virtual X server, a session bus and
// the accessibility bus launcher, each a child process. start() first checks that the programs and
// the Python binding are there, then starts the servers in order, putting what each one reports
// into this process's environment so that later children inherit it. Failure is told through
// m_reason, not thrown. Children that spawn() starts are recorded in m_started, which stop()
// empties, ending them in reverse order.
extern char** environ;

namespace {
constexpr int startMs = 10000;

// A candidate with a slash is tested as a path, one without is searched for in PATH; the first hit
// wins, and an empty string means none.
QString executable(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (candidate.contains(QLatin1Char('/'))) {
            if (QFileInfo(candidate).isExecutable())
                return candidate;
        } else if (const QString path = QStandardPaths::findExecutable(candidate); !path.isEmpty()) {
            return path;
        }
    }
    return QString();
}

// One line from a pipe, or what came before it closed or the time ran out.
QByteArray readLine(int fd)
{
    QByteArray line;
    pollfd waiting{fd, POLLIN, 0};
    char c = 0;
    // The limit applies to each wait for a byte, not to the whole line. The newline is consumed
    // but not returned.
    while (poll(&waiting, 1, startMs) > 0 && read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// A pipe whose write end, alone, the programs started next inherit.
bool handOverPipe(int fds[2])
{
    return pipe2(fds, O_CLOEXEC) == 0 && fcntl(fds[1], F_SETFD, 0) == 0;
}

// Tries every 100 ms, so 30 tenths is about 3 seconds. True means the child has been reaped and
// its status filled in; its pid must not be used afterwards.
bool waitForExit(pid_t pid, int& status, int tenths)
{
    for (int i = 0; i < tenths; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
} // namespace

AtSpiSession::AtSpiSession()
{
    if (!start())
        Q_ASSERT(!m_reason.isEmpty());
}

AtSpiSession::~AtSpiSession()
{
    stop();
}

void AtSpiSession::stop()
{
    // Taking the list out first makes a second call do nothing.
    const std::vector<pid_t> started = std::exchange(m_started, {});
    // Last started goes first, so the bus and the X server outlive the launcher that uses them.
    for (auto it = started.rbegin(); it != started.rend(); ++it) {
        kill(*it, SIGTERM);
        int status = 0;
        if (!waitForExit(*it, status, 30)) {
            kill(*it, SIGKILL);
            // SIGKILL cannot be caught or ignored, so this wait may block.
            waitpid(*it, &status, 0);
        }
    }
}

pid_t AtSpiSession::spawn(const QStringList& arguments)
{
    // Owns the text that argv points into, so it has to live until posix_spawn has returned.
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The servers' own messages go to a log in the runtime folder, not into the test's output.
    const QByteArray log = QFile::encodeName(QDir(m_runtime.path()).filePath(QStringLiteral("session.log")));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // File actions run in order: stdout must already be the log when stderr is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    // No PATH search happens here, so the first argument must be a path, as executable() gives.
    // Passing environ hands on variables set by earlier steps.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return 0;
    m_started.push_back(pid);
    return pid;
}

QByteArray AtSpiSession::startTelling(const QStringList& arguments)
{
    int told[2];
    if (!handOverPipe(told))
        return QByteArray();
    QStringList withDescriptor;
    // With descriptor 7, "--print-address=%1" becomes "--print-address=7".
    for (const QString& argument : arguments)
        withDescriptor << QString(argument).replace(QLatin1String("%1"), QString::number(told[1]));
    const pid_t started = spawn(withDescriptor);
    // While this copy stays open, a server that dies silently would never give end of file, and
    // readLine() would wait out its full limit.
    close(told[1]);
    const QByteArray line = started ? readLine(told[0]) : QByteArray();
    close(told[0]);
    return line;
}

bool AtSpiSession::start()
{
    const QString xvfb = executable({QStringLiteral("Xvfb")});
    const QString dbus = executable({QStringLiteral("dbus-daemon")});
    const QString launcher = executable({QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                         QStringLiteral("/usr/lib/at-spi2-core/at-spi-bus-launcher")});
    m_python = executable({QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")});
    for (const auto& [path, name] : {std::pair{xvfb, "Xvfb"}, std::pair{dbus, "dbus-daemon"},
                                     std::pair{launcher, "at-spi-bus-launcher"}, std::pair{m_python, "python3"}}) {
        if (path.isEmpty()) {
            m_reason = QStringLiteral("%1 is not installed").arg(QLatin1String(name));
            return false;
        }
    }
    if (!m_runtime.isValid()) {
        m_reason = QStringLiteral("no runtime folder");
        return false;
    }

    int status = 0;
    const pid_t check = spawn({m_python, QStringLiteral("-c"),
                               QStringLiteral("import gi; gi.require_version('Atspi', '2.0'); "
                                              "from gi.repository import Atspi")});
    if (!check || !waitForExit(check, status, startMs / 100) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        m_reason = QStringLiteral("%1 cannot import Atspi (python3-gi, gir1.2-atspi-2.0)").arg(m_python);
        return false;
    }
    // Already reaped, so stop() must not signal this pid, which the system may reuse.
    std::erase(m_started, check);

    // Every server of the session keeps its sockets in this run's own runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    qunsetenv("WAYLAND_DISPLAY");
    // An inherited address would lead programs to the accessibility bus of the surrounding
    // session.
    qunsetenv("AT_SPI_BUS_ADDRESS");

    // Xvfb picks a free display number itself and writes it to the descriptor; "99" becomes
    // DISPLAY ":99".
    const QByteArray number = startTelling(
        {xvfb, QStringLiteral("-displayfd"), QStringLiteral("%1"), QStringLiteral("-screen"), QStringLiteral("0"),
         QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (number.isEmpty()) {
        m_reason = QStringLiteral("Xvfb did not start");
        return false;
    }
    qputenv("DISPLAY", ":" + number);

    // Without forking, the pid kept by spawn() stays the daemon's own, so stop() can end it.
    const QByteArray bus = startTelling({dbus, QStringLiteral("--session"), QStringLiteral("--nofork"),
                                         QStringLiteral("--nopidfile"), QStringLiteral("--print-address=%1")});
    if (bus.isEmpty()) {
        m_reason = QStringLiteral("the session bus did not start");
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);

    if (!spawn({launcher, QStringLiteral("--launch-immediately")})) {
        m_reason = QStringLiteral("at-spi-bus-launcher did not start");
        return false;
    }
    // The program on this display, its accessibility bridge on whatever the bus says.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return true;
}
