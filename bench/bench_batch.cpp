// SPDX-License-Identifier: GPL-3.0-or-later

// Batch: the real main window, shown, renames every entry of a folder with RenameIncrement,
// against a bare loop of renameat2(RENAME_NOREPLACE) over the same old and new names on an
// identical fresh folder, and against the other renamers a user could take for the job: a Python
// os.rename loop and Perl's rename (file-rename) making the very same renames, util-linux rename
// (rename.ul) and mmv turning " Part " into " Side " in every name, each beside a bare loop of its
// own renames. Every program's renames are timed alike, phase to phase: from its first rename's
// start to its last rename's end, as one preloaded library (rename_stamps) sees them in each
// process. The program is also timed from the click (the moment of a Yes) until the final count
// and the re-read list are painted. The same binary runs off screen and under Xvfb
// (QT_QPA_PLATFORM=xcb); scripts/bench runs both.
#include "BenchSupport.h"

#include "FileSystem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The real file operations, noting each rename: the calibration run learns from it which old
// name the batch gives which new name, in which order.
class RecordingFileSystem final : public FileSystem {
public:
    explicit RecordingFileSystem(FileSystem& inner)
        : m_inner(inner)
    {
    }
    Result<> rename(const QString& oldPath, const QString& newPath) override
    {
        renames.emplace_back(oldPath, newPath);
        return m_inner.rename(oldPath, newPath);
    }
    // The real batch, each pair noted with the folder's path, as the default batch would form it.
    std::unique_ptr<RenameBatch> beginBatch(const QString& folderPath, const HeldNames& held) override
    {
        class Recording final : public RenameBatch {
        public:
            Recording(RecordingFileSystem& files, std::unique_ptr<RenameBatch> inner, const QString& folder)
                : m_files(files)
                , m_inner(std::move(inner))
                , m_folder(folder + QLatin1Char('\\'))
            {
            }
            Result<> rename(const QString& oldName, const QString& newName) override
            {
                m_files.renames.emplace_back(m_folder + oldName, m_folder + newName);
                return m_inner->rename(oldName, newName);
            }
            Result<> finish() override { return m_inner->finish(); }

        private:
            RecordingFileSystem& m_files;
            std::unique_ptr<RenameBatch> m_inner;
            QString m_folder;
        };
        return std::make_unique<Recording>(*this, m_inner.beginBatch(folderPath, held), folderPath);
    }
    Result<> remove(const QString& path) override { return m_inner.remove(path); }
    Result<FolderListing> listFiles(const QString& folderPath) override { return m_inner.listFiles(folderPath); }
    Result<FolderListing> listFolders(const QString& folderPath) override { return m_inner.listFolders(folderPath); }
    Result<> checkFolder(const QString& folderPath) override { return m_inner.checkFolder(folderPath); }

    std::vector<std::pair<QString, QString>> renames;

private:
    FileSystem& m_inner;
};

// What the preloaded library saw: how many renames, first start to last end.
struct Phase {
    long renames = 0;
    double ms = -1; // -1: the program failed
};

using TakeStamps = void (*)(long*, long long*);
TakeStamps takeStamps = nullptr;

// This process's renames since the last call.
Phase stampsOfThisProcess()
{
    long count = 0;
    long long spanNs = 0;
    takeStamps(&count, &spanNs);
    return Phase{count, double(spanNs) / 1e6};
}

// The library must be loaded before any rename: the process starts itself again with it
// preloaded, and the other renamers it starts inherit it.
bool preloadStamps(char* argv[])
{
    takeStamps = reinterpret_cast<TakeStamps>(::dlsym(RTLD_DEFAULT, "rename_stamps_take"));
    if (takeStamps)
        return true;
    if (std::getenv("QV_BENCH_PRELOADED")) {
        std::fprintf(stderr, "rename_stamps is preloaded but not found\n");
        return false;
    }
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return false;
    self[length] = '\0';
    QByteArray library = QByteArray(self, qsizetype(length));
    library = library.left(library.lastIndexOf('/') + 1) + "librename_stamps.so";
    if (::access(library.constData(), R_OK) != 0) {
        std::fprintf(stderr, "%s is missing: build the target rename_stamps\n", library.constData());
        return false;
    }
    const char* before = std::getenv("LD_PRELOAD");
    const QByteArray preload = before && *before ? library + ':' + before : library;
    ::setenv("LD_PRELOAD", preload.constData(), 1);
    ::setenv("QV_BENCH_PRELOADED", "1", 1);
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer build: its runtime wants to be the first library loaded, and the library of
    // stamps, built without it for the other renamers it is loaded into, comes before it now.
    const char* options = std::getenv("ASAN_OPTIONS");
    const QByteArray asan =
        QByteArray(options && *options ? options : "") + (options && *options ? ":" : "") + "verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", asan.constData(), 1);
#endif
    ::execv(self, argv);
    std::fprintf(stderr, "cannot start again with %s: %s\n", library.constData(), std::strerror(errno));
    return false;
}

QString lastName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Runs another renamer in `folder` and sums the rename phases of its processes, as the preloaded
// library reports them; `calls` are the argument lists, one process each, `input` what each
// reads on its standard input.
Phase timeTool(const QString& program, const std::vector<QStringList>& calls, const QString& folder,
               const QByteArray& input = QByteArray())
{
    QTemporaryFile stamps(QDir::tempPath() + QStringLiteral("/qv-bench-stamps-XXXXXX"));
    if (!stamps.open())
        return {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QV_RENAME_STAMPS"), stamps.fileName());
    for (const QStringList& arguments : calls) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        if (!input.isEmpty()) {
            process.write(input);
            process.closeWriteChannel();
        }
        if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return {};
    }
    Phase phase{0, 0};
    for (const QByteArray& line : stamps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3)
            continue;
        phase.renames += fields[0].toLong();
        phase.ms += double(fields[2].toLongLong() - fields[1].toLongLong()) / 1e6;
    }
    return phase;
}

// The names as arguments, in as few calls as the argument space allows (as xargs would).
std::vector<QStringList> argumentCalls(const QStringList& before, const std::vector<QString>& names)
{
    std::vector<QStringList> calls;
    qsizetype bytes = 0;
    for (const QString& name : names) {
        if (calls.empty() || bytes > 1'000'000) {
            calls.push_back(before);
            bytes = 0;
        }
        calls.back() << name;
        bytes += name.size() + 9;
    }
    return calls;
}

// How a bare loop of renameat2(RENAME_NOREPLACE) goes: by full paths built beforehand (the
// baseline); by names relative to the folder held open, as the program renames; or relative after
// a look at every new name first, as mmv plans its renames before the first one.
enum class Bare { FullPaths, InFolder, InFolderLookedAt };

// A bare loop over these pairs of names in `hostFolder`; returns how many failed. `looksMs`, when
// given, gets how long the looks took.
int bareLoop(const QString& hostFolder, const std::vector<std::pair<QByteArray, QByteArray>>& renames,
             Bare how = Bare::FullPaths, double* looksMs = nullptr)
{
    const QByteArray folder = QFile::encodeName(hostFolder) + '/';
    const int fd = how == Bare::FullPaths ? AT_FDCWD : ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<std::pair<QByteArray, QByteArray>> paths;
    paths.reserve(renames.size());
    for (const auto& [from, to] : renames)
        paths.emplace_back(how == Bare::FullPaths ? folder + from : from, how == Bare::FullPaths ? folder + to : to);
    if (how == Bare::InFolderLookedAt) {
        const bench::Clock::time_point start = bench::Clock::now();
        for (const auto& [from, to] : paths) {
            struct stat info;
            if (::fstatat(fd, to.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                return int(paths.size());
        }
        if (looksMs)
            *looksMs = bench::millisecondsSince(start);
    }
    int failures = 0;
    for (const auto& [from, to] : paths) {
        if (::renameat2(fd, from.constData(), fd, to.constData(), RENAME_NOREPLACE) != 0)
            ++failures;
    }
    if (fd >= 0)
        ::close(fd);
    return failures;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("unknown");
}

} // namespace

int main(int argc, char* argv[])
{
    if (!preloadStamps(argv))
        return 2;
    bench::isolateHome();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bench::Report report(QStringLiteral("bench_batch"));
    const QString loadBefore = loadAverage();

    const int count = bench::files(10'000);
    bench::BenchPlatform env;
    const std::vector<QString> names = bench::musicNames(count);
    const auto runBatch = [&](const Platform& platform, const QString& folder) {
        return bench::clickRename(env, report, platform, folder, Method::Increment, count,
                                  [] { (void)stampsOfThisProcess(); });
    };

    // Calibration, untimed: which rename the batch makes of each entry, in its order.
    if (!bench::makeFolder(env.drive.host(QStringLiteral("calibration")), names))
        return 2;
    RecordingFileSystem recording(env.files);
    const Platform real = env.platform();
    const Platform withRecording{real.drives, recording, real.settings, real.pictures, real.messages, real.program};
    runBatch(withRecording, QStringLiteral("calibration"));
    std::vector<std::pair<QByteArray, QByteArray>> renames; // old and new name, in the batch's order
    std::vector<std::pair<QString, QString>> renamedNames;
    std::vector<QString> newNames;
    QByteArray pairsText;    // "old<TAB>new" a line, for the Python loop
    QByteArray oldNamesText; // the old names, NUL after each, for Perl's rename
    for (const auto& [oldPath, newPath] : recording.renames) {
        renamedNames.emplace_back(lastName(oldPath), lastName(newPath));
        renames.emplace_back(QFile::encodeName(lastName(oldPath)), QFile::encodeName(lastName(newPath)));
        newNames.push_back(lastName(newPath));
        pairsText += renames.back().first + '\t' + renames.back().second + '\n';
        oldNamesText += renames.back().first + '\0';
    }
    newNames = bench::sorted(newNames);
    if (int(renames.size()) != count)
        report.fail(QStringLiteral("the batch made %1 renames, not %2").arg(renames.size()).arg(count));
    if (bench::sorted(bench::namesIn(env.drive.host(QStringLiteral("calibration")))) != newNames)
        report.fail(QStringLiteral("the calibration folder does not hold the new names"));
    QDir(env.drive.host(QStringLiteral("calibration"))).removeRecursively();
    QTemporaryFile pairsFile(QDir::tempPath() + QStringLiteral("/qv-bench-pairs-XXXXXX"));
    if (!pairsFile.open() || pairsFile.write(pairsText) != pairsText.size() || !pairsFile.flush())
        return 2;

    // The others' renames: " Part " becomes " Side " in every name, in byte order, as mmv goes.
    const std::vector<QString> byBytes = bench::sorted(names);
    std::vector<std::pair<QByteArray, QByteArray>> sideRenames;
    for (const QString& name : byBytes)
        sideRenames.emplace_back(QFile::encodeName(name), QFile::encodeName(QString(name).replace(
                                                              QStringLiteral(" Part "), QStringLiteral(" Side "))));

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString perlRename = QStandardPaths::findExecutable(QStringLiteral("file-rename"));
    const QString renameUl = QStandardPaths::findExecutable(QStringLiteral("rename.ul"));
    const QString mmv = QStandardPaths::findExecutable(QStringLiteral("mmv"));
    if (python.isEmpty() || perlRename.isEmpty() || renameUl.isEmpty() || mmv.isEmpty())
        report.note(QStringLiteral("python3, file-rename, rename.ul or mmv is missing (scripts/bench installs them): "
                                   "what is missing is not compared"));
    const QString pythonLoop =
        QStringLiteral("import os, sys\n"
                       "pairs = [line.rstrip('\\n').split('\\t') for line in open(sys.argv[1], encoding='utf-8')]\n"
                       "for old, new in pairs:\n"
                       "    os.rename(old, new)\n");

    std::vector<double> programMs, wholeMs, bareMs, filesMs, pythonMs, perlMs, sideBareMs, renameUlMs, mmvMs,
        inFolderMs, lookedAtMs, withLooksMs;
    for (int run = 0; run < bench::runs(); ++run) {
        const auto folderOf = [run](const char* what) { return QStringLiteral("run%1-%2").arg(run).arg(what); };
        // A fresh folder of the names for each, made before any of them is timed.
        const QStringList kinds{"program",   "bare",      "files", "python",    "perl",
                                "side-bare", "rename-ul", "mmv",   "in-folder", "looked-at"};
        for (const QString& kind : kinds) {
            if (!bench::makeFolder(env.drive.host(folderOf(qPrintable(kind))), names))
                return 2;
        }
        const auto hostOf = [&](const char* what) { return env.drive.host(folderOf(what)); };
        const auto checkPhase = [&](const char* who, const Phase& phase, std::vector<double>& times) {
            if (phase.ms < 0 || phase.renames != count)
                report.fail(QStringLiteral("run %1: %2 made %3 renames, not %4")
                                .arg(run)
                                .arg(who)
                                .arg(phase.renames)
                                .arg(count));
            times.push_back(phase.ms);
        };
        const auto holdsNewNames = [&](const char* who, const char* folder) {
            if (bench::sorted(bench::namesIn(hostOf(folder))) != newNames)
                report.fail(QStringLiteral("run %1: %2's folder does not hold the new names").arg(run).arg(who));
        };
        const auto holdsSideNames = [&](const char* who, const char* folder) {
            const std::vector<QString> left = bench::namesIn(hostOf(folder));
            if (int(left.size()) != count || !std::all_of(left.begin(), left.end(), [](const QString& n) {
                    return n.contains(QStringLiteral(" Side "));
                }))
                report.fail(QStringLiteral("run %1: %2 did not rename every file").arg(run).arg(who));
        };

        const auto timeBare = [&](const char* folder, const std::vector<std::pair<QByteArray, QByteArray>>& pairs,
                                  Bare how, const char* who, std::vector<double>& times) {
            return [&, folder, how, who] {
                (void)stampsOfThisProcess();
                double looksMs = 0;
                if (const int failures = bareLoop(hostOf(folder), pairs, how, &looksMs))
                    report.fail(QStringLiteral("run %1: %2 of %3's renames failed").arg(run).arg(failures).arg(who));
                checkPhase(who, stampsOfThisProcess(), times);
                if (how == Bare::InFolderLookedAt)
                    withLooksMs.push_back(looksMs + times.back());
            };
        };

        // Another renamer in a folder of its own; `same`: it makes the program's renames, else it
        // turns " Part " into " Side ".
        const auto timePeer = [&](const QString& tool, const char* who, std::vector<QStringList> calls,
                                  const char* folder, QByteArray input, std::vector<double>& times, bool same) {
            return [&, tool, who, calls = std::move(calls), folder, input = std::move(input), same] {
                if (tool.isEmpty())
                    return;
                checkPhase(who, timeTool(tool, calls, hostOf(folder), input), times);
                if (same)
                    holdsNewNames(who, folder);
                else
                    holdsSideNames(who, folder);
            };
        };

        const std::vector<std::function<void()>> cases{
            [&] {
                wholeMs.push_back(runBatch(env.platform(), folderOf("program")));
                checkPhase("the program", stampsOfThisProcess(), programMs);
                holdsNewNames("the program", "program");
            },
            timeBare("bare", renames, Bare::FullPaths, "the bare loop", bareMs),
            timeBare("in-folder", renames, Bare::InFolder, "the bare loop in the folder", inFolderMs),
            timeBare("looked-at", sideRenames, Bare::InFolderLookedAt, "the bare loop after its looks", lookedAtMs),
            [&] {
                // The program's file layer alone, taking the listing's names as the window does.
                (void)stampsOfThisProcess();
                if (const int failures = bench::renameThroughBatch(env.files, folderOf("files"), renamedNames, true))
                    report.fail(QStringLiteral("run %1: %2 renames of the file layer failed").arg(run).arg(failures));
                checkPhase("the file layer", stampsOfThisProcess(), filesMs);
            },
            timePeer(python, "python", {{QStringLiteral("-c"), pythonLoop, pairsFile.fileName()}}, "python", {},
                     pythonMs, true),
            timePeer(perlRename, "file-rename",
                     {{QStringLiteral("-0"), QStringLiteral("$_ = sprintf(\"%03d.mp3\", ++$::n)")}}, "perl",
                     oldNamesText, perlMs, true),
            timeBare("side-bare", sideRenames, Bare::FullPaths, "the bare loop of the others' renames", sideBareMs),
            timePeer(renameUl, "rename.ul",
                     argumentCalls({QStringLiteral("--"), QStringLiteral(" Part "), QStringLiteral(" Side ")}, byBytes),
                     "rename-ul", {}, renameUlMs, false),
            timePeer(mmv, "mmv", {{QStringLiteral("-r"), QStringLiteral("* Part *"), QStringLiteral("#1 Side #2")}},
                     "mmv", {}, mmvMs, false),
        };
        // Every other run the other way round, so that no one always goes first.
        if (run % 2 == 0) {
            for (const auto& timed : cases)
                timed();
        } else {
            for (auto timed = cases.rbegin(); timed != cases.rend(); ++timed)
                (*timed)();
        }
        for (const QString& kind : kinds)
            QDir(env.drive.host(folderOf(qPrintable(kind)))).removeRecursively();
    }

    report.addTimes(QStringLiteral("batch RenameIncrement %1 files, the renames (first to last)").arg(count), programMs,
                    bareMs, 1.05);
    report.addTimes(QStringLiteral("batch RenameIncrement %1 files, Yes to count and list painted").arg(count), wholeMs,
                    bareMs, 1.10);
    report.addTimes(QStringLiteral("  the file layer's batch alone, the listing's names"), filesMs, bareMs, 0);
    const auto addPeer = [&](const QString& name, const std::vector<double>& theirs, const std::vector<double>& bare) {
        if (!theirs.empty())
            report.addTimes(name, theirs, bare, 0);
    };
    addPeer(QStringLiteral("  python3 os.rename loop, the same renames"), pythonMs, bareMs);
    addPeer(QStringLiteral("  perl file-rename, the same renames"), perlMs, bareMs);
    addPeer(QStringLiteral("  rename.ul, \" Part \" to \" Side \""), renameUlMs, sideBareMs);
    addPeer(QStringLiteral("  mmv -r, \" Part \" to \" Side \""), mmvMs, sideBareMs);
    report.addTimes(QStringLiteral("  bare loop by names in the folder held open"), inFolderMs, bareMs, 0);
    report.addTimes(QStringLiteral("  the same after a look at each new name, as mmv does"), lookedAtMs, sideBareMs, 0);
    report.addTimes(QStringLiteral("    its looks and renames together"), withLooksMs, sideBareMs, 0);
    // The program's ratio over each other renamer's, run by run: below 1, the program renames faster.
    const auto against = [&](const char* who, const std::vector<double>& theirs, const std::vector<double>& theirBare) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < programMs.size() && i < theirs.size(); ++i)
            ratios.push_back((programMs[i] / bareMs[i]) / (theirs[i] / theirBare[i]));
        if (ratios.empty())
            return;
        report.addRatio(QStringLiteral("  the program's renames against %1's").arg(QLatin1String(who)), ratios, 1.0);
    };
    against("python3", pythonMs, bareMs);
    against("file-rename", perlMs, bareMs);
    against("rename.ul", renameUlMs, sideBareMs);
    against("mmv", mmvMs, sideBareMs);
    report.note(
        QStringLiteral("every phase from the first rename's start to the last one's end, as the preloaded "
                       "rename_stamps saw it in each process (summed over rename.ul's calls); program: Command1 "
                       "click (Option2, no questions: the moment of a Yes), window shown; baseline: "
                       "renameat2(RENAME_NOREPLACE) loop by full paths, same names, same order; rename.ul and "
                       "mmv against a like loop of their renames in byte order; runs interleaved, every other "
                       "one in reverse order"));
    report.note(QStringLiteral("load average before %1, after %2").arg(loadBefore, loadAverage()));
    return report.print();
}
