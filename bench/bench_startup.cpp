// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up: the whole process, from exec to the main window shown, with a folder restored from
// the settings, against an empty Qt window of the same size showing one label, built the same
// way. Both programs end right after their window is first exposed and print that moment on the
// monotonic clock, which this process shares: exec to shown is that moment less the one taken
// just before the spawn.
#include "BenchSupport.h"

#include "DriveTable.h"
#include "IniSettingsFile.h"
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

long long monotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

struct Start {
    double shownMs = 0; // exec to the window shown
    double exitMs = 0;  // exec to the process gone
    long long detail = 0;
};

// Runs a program in a folder, reading what it prints; nullopt (and a message) when it fails.
std::optional<Start> start(const QByteArray& program, const QByteArray& folder, const char* option = nullptr)
{
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    char* const arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>(option), nullptr};

    pid_t child = 0;
    const long long before = monotonicNanoseconds();
    const int spawned = ::posix_spawn(&child, program.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", program.constData(), std::strerror(spawned));
        ::close(output[0]);
        return std::nullopt;
    }
    QByteArray printed;
    char buffer[256];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        printed.append(buffer, n);
    }
    ::close(output[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const long long gone = monotonicNanoseconds();

    const QList<QByteArray> words = printed.trimmed().split(' ');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || words.size() != 3 || words[0] != "SHOWN") {
        std::fprintf(stderr, "%s ended with status %d after printing \"%s\"\n", program.constData(), status,
                     printed.constData());
        return std::nullopt;
    }
    return Start{double(words[1].toLongLong() - before) / 1e6, double(gone - before) / 1e6, words[2].toLongLong()};
}

// One folder: its size and names, the target and how the target is read.
struct Size {
    int files;
    bool accented;   // every name with a letter beyond ASCII
    double ratio;    // of the empty window with its label, or 0
    double withinMs; // on the program's median, or 0
};

// Times the start-up with `count` files restored; false when a start failed.
bool timeStartUp(bench::Report& report, int count, bool accented, double targetRatio, double targetMs)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qv-bench-startup-XXXXXX"));
    const QString folder = root.path() + QStringLiteral("/music");
    if (!root.isValid() ||
        !bench::makeFolder(folder, accented ? bench::accentedMusicNames(count) : bench::musicNames(count)))
        return false;

    // The settings of a previous run, as the program stores them, naming the folder as the
    // program's own drive table maps it.
    const DriveTable drives = DriveTable::fromHost();
    const std::optional<DrivePath> lastFolder = drives.fromHost(folder);
    const Drive* drive = lastFolder ? drives.find(lastFolder->drive) : nullptr;
    if (!drive) {
        std::fprintf(stderr, "%s has no drive-letter path\n", qPrintable(folder));
        return false;
    }
    IniSettingsFile settings(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
    const RememberedSettings previous{DriveTable::driveText(*drive), lastFolder->text(), QStringLiteral(" *.mp3")};
    if (!previous.store(settings))
        return false;

    const QByteArray here = QFile::encodeName(QCoreApplication::applicationDirPath());
    const QByteArray programPath = here + "/bench_startup_main";
    const QByteArray emptyPath = here + "/bench_empty_window";
    // Started from the folder above, as from a desktop menu: the drive and folder lists begin
    // there and the stored folder moves them, which is the restoring being timed.
    if (!drives.fromHost(root.path())) {
        std::fprintf(stderr, "%s has no drive-letter path\n", qPrintable(root.path()));
        return false;
    }
    const QByteArray cwd = QFile::encodeName(root.path());

    // The program, the empty window with one line of text (the baseline: any window with text
    // loads fonts), and the empty window without it, which tells what the fonts alone cost.
    struct Kind {
        const QByteArray& path;
        const char* option;
        std::vector<double> shown, exit;
    };
    Kind kinds[] = {{programPath, nullptr, {}, {}}, {emptyPath, "--label", {}, {}}, {emptyPath, nullptr, {}, {}}};
    const auto run = [&](Kind& kind, bool timed) {
        const auto figures = start(kind.path, cwd, kind.option);
        if (!figures || (&kind == &kinds[0] && figures->detail != count)) {
            report.fail(QStringLiteral("%1 %2 failed or did not list the restored folder (%3 entries)")
                            .arg(QString::fromLocal8Bit(kind.path), QString::fromLatin1(kind.option))
                            .arg(figures ? figures->detail : -1));
            return false;
        }
        if (timed) {
            kind.shown.push_back(figures->shownMs);
            kind.exit.push_back(figures->exitMs);
        }
        return true;
    };
    // Untimed rounds first: the libraries, fonts and folder in the caches for all.
    for (int i = 0; i < 2; ++i) {
        for (Kind& kind : kinds) {
            if (!run(kind, false))
                return false;
        }
    }
    const int runs = 4 * bench::runs(); // each start is short: more runs for a steadier median
    for (int i = 0; i < runs; ++i) {
        for (int turn = 0; turn < 3; ++turn)
            run(kinds[(i + turn) % 3], true); // each goes first in turn
    }
    if (kinds[0].shown.size() != kinds[1].shown.size() || kinds[0].shown.size() != kinds[2].shown.size())
        return false;

    const QString name = QStringLiteral("start-up to shown, %1 %2files restored")
                             .arg(count)
                             .arg(accented ? QStringLiteral("accented ") : QString());
    if (targetMs > 0)
        report.addTimesWithin(name, kinds[0].shown, kinds[1].shown, targetMs);
    else
        report.addTimes(name, kinds[0].shown, kinds[1].shown, targetRatio);
    report.addTimes(QStringLiteral("  start-up to exit, same processes"), kinds[0].exit, kinds[1].exit, 0);
    report.addTimes(QStringLiteral("  to shown vs empty window without the label"), kinds[0].shown, kinds[2].shown, 0);
    report.addTimes(QStringLiteral("  empty window with one label vs without"), kinds[1].shown, kinds[2].shown, 0);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    bench::isolateHome(); // the children read their settings from this XDG_CONFIG_HOME
    bench::useBenchLocale();
    QApplication app(argc, argv);
    bench::Report report(QStringLiteral("bench_startup"));

    // QV_BENCH_FILES picks one size, timed against the ratio target of 10,000 files, ASCII and
    // accented.
    std::vector<Size> sizes{{10'000, false, 1.5, 0},
                            {100'000, false, 2.5, 0},
                            {1'000'000, false, 0, 450},
                            {100'000, true, 0, 0},
                            {1'000'000, true, 0, 0}};
    if (const int only = bench::files(0); only > 0)
        sizes = {{only, false, 1.5, 0}, {only, true, 0, 0}};
    for (const Size& size : sizes) {
        if (!timeStartUp(report, size.files, size.accented, size.ratio, size.withinMs))
            return report.print() == 0 ? 2 : 1;
    }
    report.note(QStringLiteral("program: bench_startup_main (app/main.cpp + quit after first expose), started in "
                               "the folder above the one Peltomark.conf restores, LC_ALL=%1; baseline: "
                               "bench_empty_window --label (QApplication + QWidget of the same size with one QLabel)")
                    .arg(QString::fromLatin1(bench::benchLocale())));
    return report.print();
}
