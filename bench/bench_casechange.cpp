// SPDX-License-Identifier: GPL-3.0-or-later

// Changes of letter case on exFAT: Small Letter over every file of a folder on a real exFAT
// volume (a loop device through its FUSE driver, as a stick is used), which ignores letter case
// and so takes every change through a transit name. The real main window from the click to the
// painted list, and the file layer's batch alone, against a C loop that makes the same two-step
// renames (rename to a temporary name, then to the new name) over an identical fresh folder in
// the same run. 3,000 and 10,000 files, or QV_BENCH_FILES. Needs root and loop devices; without
// them it says why and measures nothing.
#include "BenchSupport.h"
#include "LoopVolume.h"
#include "NamingRules.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    bench::isolateHome();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bench::Report report(QStringLiteral("bench_casechange"));

    LoopVolume volume(LoopVolume::Kind::ExFat, 64);
    if (!volume.isMounted()) {
        report.note(QStringLiteral("no exFAT volume, nothing measured: ") + volume.whyNot());
        return report.print();
    }
    const std::vector<int> sizes = qEnvironmentVariableIsSet("QV_BENCH_FILES") ? std::vector<int>{bench::files(3'000)}
                                                                               : std::vector<int>{3'000, 10'000};
    {
        bench::BenchPlatform env(volume.mountPoint());
        for (const int count : sizes) {
            const std::vector<QString> names = bench::musicNames(count);
            std::vector<std::pair<QString, QString>> changes;
            std::vector<QString> lowered;
            for (const QString& name : names) {
                changes.emplace_back(name, lowerName(name));
                lowered.push_back(changes.back().second);
            }
            lowered = bench::sorted(lowered);

            std::vector<double> programMs, filesMs, loopMs;
            for (int run = 0; run < bench::runs(); ++run) {
                const QString programFolder = QStringLiteral("window%1-%2").arg(count).arg(run);
                const QString filesFolder = QStringLiteral("files%1-%2").arg(count).arg(run);
                const QString loopFolder = QStringLiteral("loop%1-%2").arg(count).arg(run);
                const auto lowersAll = [&](const QString& folder, const char* what) {
                    if (bench::sorted(bench::namesIn(env.drive.host(folder))) != lowered)
                        report.fail(QStringLiteral("run %1: %2 left other names than the small letters")
                                        .arg(run)
                                        .arg(QLatin1String(what)));
                };
                const auto timeProgram = [&] {
                    if (!bench::makeFolder(env.drive.host(programFolder), names))
                        return;
                    programMs.push_back(
                        bench::clickRename(env, report, env.platform(), programFolder, Method::Lower, count));
                    lowersAll(programFolder, "the window");
                };
                const auto timeFiles = [&] {
                    if (!bench::makeFolder(env.drive.host(filesFolder), names))
                        return;
                    int failures = 0;
                    filesMs.push_back(
                        bench::timeMs([&] { failures = bench::renameThroughBatch(env.files, filesFolder, changes); }));
                    if (failures)
                        report.fail(
                            QStringLiteral("run %1: %2 renames of the file layer failed").arg(run).arg(failures));
                    lowersAll(filesFolder, "the file layer");
                };
                const auto timeLoop = [&] {
                    if (!bench::makeFolder(env.drive.host(loopFolder), names))
                        return;
                    const QByteArray folder = QFile::encodeName(env.drive.host(loopFolder)) + '/';
                    const QByteArray temporary = folder + "case-change.tmp";
                    std::vector<std::pair<QByteArray, QByteArray>> paths;
                    for (const auto& [from, to] : changes)
                        paths.emplace_back(folder + QFile::encodeName(from), folder + QFile::encodeName(to));
                    int failures = 0;
                    const double ms = bench::timeMs([&] {
                        for (const auto& [from, to] : paths) {
                            if (std::rename(from.constData(), temporary.constData()) != 0 ||
                                std::rename(temporary.constData(), to.constData()) != 0)
                                ++failures;
                        }
                    });
                    loopMs.push_back(ms);
                    if (failures)
                        report.fail(QStringLiteral("run %1: %2 renames of the C loop failed").arg(run).arg(failures));
                    lowersAll(loopFolder, "the C loop");
                };
                // Alternate who goes first.
                if (run % 2 == 0) {
                    timeProgram();
                    timeLoop();
                    timeFiles();
                } else {
                    timeFiles();
                    timeLoop();
                    timeProgram();
                }
                for (const QString& folder : {programFolder, filesFolder, loopFolder})
                    QDir(env.drive.host(folder)).removeRecursively();
            }
            report.addTimes(QStringLiteral("Small Letter, %1 files on exFAT").arg(count), programMs, loopMs, 1.2);
            report.addTimes(QStringLiteral("  the file layer's batch alone"), filesMs, loopMs, 0);
        }
    }
    report.note(
        QStringLiteral("program: Command1 click (Option4, no questions) until the final count and the refreshed "
                       "list are painted, on a 64 MB exFAT image through exfat-fuse; baseline: a C loop of "
                       "rename() to a temporary name and on to the new name, same names, same order, same "
                       "volume, in the same run"));
    return report.print();
}
