// SPDX-License-Identifier: GPL-3.0-or-later

// Batch: the real main window, shown, renames every entry of a folder with RenameIncrement, from the
// click on the Rename button until the final count and the refreshed list are painted, against a
// bare loop of renameat2(RENAME_NOREPLACE) over the same old and new names on an identical fresh
// folder. Two other renamers rename every file of such a folder in the same run, where installed:
// util-linux rename (rename.ul) and mmv. The same binary runs off screen and under Xvfb
// (QT_QPA_PLATFORM=xcb); scripts/bench runs both.
#include "BenchSupport.h"

#include "FileSystem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>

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

// The real file operations, noting the monotonic clock when the batch's first rename begins and
// when its last one returns: the renames alone, without the window's work before and after them.
// Two clock readings a rename (a few tens of nanoseconds) beside a rename's tens of microseconds.
class StampingFileSystem final : public FileSystem {
public:
    explicit StampingFileSystem(FileSystem& inner)
        : m_inner(inner)
    {
    }
    Result<> rename(const QString& oldPath, const QString& newPath) override
    {
        stampFirst();
        Result<> renamed = m_inner.rename(oldPath, newPath);
        last = bench::Clock::now();
        return renamed;
    }
    std::unique_ptr<RenameBatch> beginBatch(const QString& folderPath, const HeldNames& held) override
    {
        class Stamping final : public RenameBatch {
        public:
            Stamping(StampingFileSystem& files, std::unique_ptr<RenameBatch> inner)
                : m_files(files)
                , m_inner(std::move(inner))
            {
            }
            Result<> rename(const QString& oldName, const QString& newName) override
            {
                m_files.stampFirst();
                Result<> renamed = m_inner->rename(oldName, newName);
                m_files.last = bench::Clock::now();
                return renamed;
            }
            Result<> finish() override { return m_inner->finish(); }

        private:
            StampingFileSystem& m_files;
            std::unique_ptr<RenameBatch> m_inner;
        };
        return std::make_unique<Stamping>(*this, m_inner.beginBatch(folderPath, held));
    }
    Result<> remove(const QString& path) override { return m_inner.remove(path); }
    Result<FolderListing> listFiles(const QString& folderPath) override { return m_inner.listFiles(folderPath); }
    Result<FolderListing> listFolders(const QString& folderPath) override { return m_inner.listFolders(folderPath); }
    Result<> checkFolder(const QString& folderPath) override { return m_inner.checkFolder(folderPath); }

    // From the first rename's start to the last one's end; 0 when there was none.
    double renamesMs() const { return started ? std::chrono::duration<double, std::milli>(last - first).count() : 0.0; }

    bool started = false;
    bench::Clock::time_point first, last;

private:
    void stampFirst()
    {
        if (!started) {
            started = true;
            first = bench::Clock::now();
        }
    }

    FileSystem& m_inner;
};

QString lastName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Runs a renamer over a folder with its names as arguments, in as few calls as the argument
// space allows (as xargs would), and returns the wall time; -1 when it fails.
double timeTool(const QString& program, const QStringList& before, const std::vector<QString>& names,
                const QString& folder)
{
    std::vector<QStringList> calls;
    if (names.empty()) {
        calls.push_back(before);
    } else {
        qsizetype bytes = 0;
        for (const QString& name : names) {
            if (calls.empty() || bytes > 1'000'000) {
                calls.push_back(before);
                bytes = 0;
            }
            calls.back() << name;
            bytes += name.size() + 9;
        }
    }
    bool ok = true;
    const double ms = bench::timeMs([&] {
        for (const QStringList& arguments : calls) {
            QProcess process;
            process.setWorkingDirectory(folder);
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(program, arguments);
            if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit ||
                process.exitCode() != 0)
                ok = false;
        }
    });
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    bench::isolateHome();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bench::Report report(QStringLiteral("bench_batch"));

    const int count = bench::files(10'000);
    bench::BenchPlatform env;
    const std::vector<QString> names = bench::musicNames(count);
    const auto runBatch = [&](const Platform& platform, const QString& folder) {
        return bench::clickRename(env, report, platform, folder, Method::Increment, count);
    };

    // Calibration, untimed: which rename the batch makes of each entry, in its order.
    if (!bench::makeFolder(env.drive.host(QStringLiteral("calibration")), names))
        return 2;
    RecordingFileSystem recording(env.files);
    const Platform real = env.platform();
    const Platform withRecording{real.drives, recording, real.settings, real.pictures, real.messages, real.program};
    runBatch(withRecording, QStringLiteral("calibration"));
    std::vector<std::pair<QByteArray, QByteArray>> renames; // old and new name
    std::vector<std::pair<QString, QString>> renamedNames;
    std::vector<QString> newNames;
    for (const auto& [oldPath, newPath] : recording.renames) {
        renamedNames.emplace_back(lastName(oldPath), lastName(newPath));
        renames.emplace_back(QFile::encodeName(lastName(oldPath)), QFile::encodeName(lastName(newPath)));
        newNames.push_back(lastName(newPath));
    }
    newNames = bench::sorted(newNames);
    if (int(renames.size()) != count)
        report.fail(QStringLiteral("the batch made %1 renames, not %2").arg(renames.size()).arg(count));
    if (bench::sorted(bench::namesIn(env.drive.host(QStringLiteral("calibration")))) != newNames)
        report.fail(QStringLiteral("the calibration folder does not hold the new names"));
    QDir(env.drive.host(QStringLiteral("calibration"))).removeRecursively();

    // Other renamers, each renaming every file of its folder once (" Part " becomes " Side ").
    const QString renameUl = QStandardPaths::findExecutable(QStringLiteral("rename.ul"));
    const QString mmv = QStandardPaths::findExecutable(QStringLiteral("mmv"));
    if (renameUl.isEmpty() || mmv.isEmpty())
        report.note(QStringLiteral("rename.ul or mmv is not installed (scripts/bench installs both): not compared"));
    std::vector<double> programMs, renamesMs, bareMs, filesMs, renameUlMs, renameUlBareMs, mmvMs, mmvBareMs;
    for (int run = 0; run < bench::runs(); ++run) {
        const QString programFolder = QStringLiteral("run%1").arg(run);
        const QString bareFolder = QStringLiteral("run%1-bare").arg(run);
        const QString filesFolder = QStringLiteral("run%1-files").arg(run);
        if (!bench::makeFolder(env.drive.host(programFolder), names) ||
            !bench::makeFolder(env.drive.host(bareFolder), names) ||
            !bench::makeFolder(env.drive.host(filesFolder), names))
            return 2;

        const auto timeProgram = [&] {
            StampingFileSystem stamping(env.files);
            const Platform real = env.platform();
            programMs.push_back(
                runBatch(Platform{real.drives, stamping, real.settings, real.pictures, real.messages, real.program},
                         programFolder));
            renamesMs.push_back(stamping.renamesMs());
            if (bench::sorted(bench::namesIn(env.drive.host(programFolder))) != newNames)
                report.fail(QStringLiteral("run %1: the folder does not hold the new names").arg(run));
        };
        const auto timeBare = [&] {
            const QByteArray folder = QFile::encodeName(env.drive.host(bareFolder)) + '/';
            std::vector<std::pair<QByteArray, QByteArray>> paths;
            paths.reserve(renames.size());
            for (const auto& [from, to] : renames)
                paths.emplace_back(folder + from, folder + to);
            int failures = 0;
            bareMs.push_back(bench::timeMs([&] {
                for (const auto& [from, to] : paths) {
                    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
                        ++failures;
                }
            }));
            if (failures)
                report.fail(QStringLiteral("run %1: %2 bare renames failed").arg(run).arg(failures));
        };
        // The program's file layer alone, renaming as the batch does: what of the batch's time is
        // the file operations and what is the window.
        const auto timeFiles = [&] {
            int failures = 0;
            filesMs.push_back(
                bench::timeMs([&] { failures = bench::renameThroughBatch(env.files, filesFolder, renamedNames); }));
            if (failures)
                report.fail(QStringLiteral("run %1: %2 renames of the file layer failed").arg(run).arg(failures));
        };
        const auto timeOthers = [&] {
            const QString toolFolder = QStringLiteral("run%1-tool").arg(run);
            const auto fresh = [&] {
                QDir(env.drive.host(toolFolder)).removeRecursively();
                return bench::makeFolder(env.drive.host(toolFolder), names);
            };
            const auto check = [&](const char* tool, double ms, std::vector<double>& times,
                                   std::vector<double>& bareTimes) {
                const std::vector<QString> left = bench::namesIn(env.drive.host(toolFolder));
                const bool allRenamed = std::all_of(left.begin(), left.end(), [](const QString& name) {
                    return name.contains(QStringLiteral(" Side "));
                });
                if (ms < 0 || int(left.size()) != count || !allRenamed)
                    report.fail(QStringLiteral("run %1: %2 did not rename every file").arg(run).arg(tool));
                times.push_back(ms);
                bareTimes.push_back(bareMs.back());
            };
            if (!renameUl.isEmpty() && fresh())
                check("rename.ul",
                      timeTool(renameUl, {QStringLiteral("--"), QStringLiteral(" Part "), QStringLiteral(" Side ")},
                               names, env.drive.host(toolFolder)),
                      renameUlMs, renameUlBareMs);
            if (!mmv.isEmpty() && fresh())
                check("mmv",
                      timeTool(mmv, {QStringLiteral("-r"), QStringLiteral("* Part *"), QStringLiteral("#1 Side #2")},
                               {}, env.drive.host(toolFolder)),
                      mmvMs, mmvBareMs);
            QDir(env.drive.host(toolFolder)).removeRecursively();
        };
        // Alternate who goes first.
        if (run % 2 == 0) {
            timeProgram();
            timeBare();
            timeFiles();
            timeOthers();
        } else {
            timeFiles();
            timeBare();
            timeOthers();
            timeProgram();
        }
        for (const QString& folder : {programFolder, bareFolder, filesFolder})
            QDir(env.drive.host(folder)).removeRecursively();
    }

    report.addTimes(QStringLiteral("batch RenameIncrement %1 files, the renames (first to last)").arg(count), renamesMs,
                    bareMs, 1.05);
    report.addTimes(QStringLiteral("batch RenameIncrement %1 files, click to count and list painted").arg(count),
                    programMs, bareMs, 1.15);
    report.addTimes(QStringLiteral("  the file layer's batch alone"), filesMs, bareMs, 0);
    if (!renameUlMs.empty())
        report.addTimes(QStringLiteral("  rename.ul, every file renamed"), renameUlMs, renameUlBareMs, 0);
    if (!mmvMs.empty())
        report.addTimes(QStringLiteral("  mmv -r, every file renamed"), mmvMs, mmvBareMs, 0);
    report.note(QStringLiteral("program: Command1 click (Option2, no questions: the moment of a Yes) until the "
                               "final count and the refreshed list are painted, window shown; the renames: from "
                               "the first rename's start to the last one's end, as the file operations saw them; "
                               "baseline: renameat2(RENAME_NOREPLACE) "
                               "loop, same names, same order; rename.ul and mmv: the wall time of the tool over a "
                               "fresh folder of the same names, against the same run's baseline"));
    return report.print();
}
