// SPDX-License-Identifier: GPL-3.0-or-later

// Batch: the real main window, shown, renames every entry of a folder with RenameIncrement, from the
// click on the Rename button to the end of the refresh, against a bare loop of
// renameat2(RENAME_NOREPLACE) over the same old and new names on an identical fresh folder.
// The same binary runs off screen and under Xvfb (QT_QPA_PLATFORM=xcb); scripts/bench runs both.
#include "BenchSupport.h"
#include "CountLabel.h"

#include "FileListBox.h"
#include "FileSystem.h"
#include "Form1.h"
#include "Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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
    Failure rename(const QString& oldPath, const QString& newPath) override
    {
        renames.emplace_back(oldPath, newPath);
        return m_inner.rename(oldPath, newPath);
    }
    Failure remove(const QString& path) override { return m_inner.remove(path); }
    FolderListing listFiles(const QString& folderPath) override { return m_inner.listFiles(folderPath); }
    FolderListing listFolders(const QString& folderPath) override { return m_inner.listFolders(folderPath); }
    Failure checkFolder(const QString& folderPath) override { return m_inner.checkFolder(folderPath); }

    std::vector<std::pair<QString, QString>> renames;

private:
    FileSystem& m_inner;
};

QString lastName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

std::vector<QString> sorted(std::vector<QString> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

struct Batch {
    bench::BenchPlatform& env;
    bench::Report& report;
    int count;

    // Starts the window on the folder as the program does, with every entry selected and the
    // incremental method chosen without questions; returns the time of the click.
    double run(const Platform& platform, const QString& folder)
    {
        if (!env.storeSetting(Settings::lastDrive, QStringLiteral("c:")) ||
            !env.storeSetting(Settings::lastFolder, bench::BenchDrive::drivePath(folder)) ||
            !env.storeSetting(Settings::fileType, QStringLiteral(" *.mp3")))
            report.fail(QStringLiteral("cannot store the settings"));
        Form1 form(platform);
        form.Form_Load();
        form.showCentred();
        if (!bench::waitExposed(&form))
            report.fail(QStringLiteral("the main window was never exposed"));
        form.Option2->setChecked(true);
        if (!form.Option2->isEnabled() || !form.Option2->isChecked())
            report.fail(QStringLiteral("the incremental method is not available"));
        form.Check2->setChecked(false);
        form.Text1->clear();
        form.File1->setFocus();
        form.File1->selectAll();
        bench::settle();
        if (form.File1->count() != count || form.ShowSelected() != count || !form.Command1->isEnabled())
            report.fail(QStringLiteral("%1 entries listed, %2 selected, not %3")
                            .arg(form.File1->count())
                            .arg(form.ShowSelected())
                            .arg(count));
        env.messages.prompts.clear();

        const double ms = bench::timeMs([&] { form.Command1->click(); });

        for (const QString& prompt : env.messages.prompts)
            report.fail(QStringLiteral("the batch showed a box: ") +
                        QString(prompt).replace(QLatin1Char('\r'), QLatin1Char('|')));
        if (form.Label4->text() != QString::number(count))
            report.fail(QStringLiteral("Label4 reads \"%1\" after the batch").arg(form.Label4->text()));
        if (form.File1->count() != count)
            report.fail(QStringLiteral("the refreshed list holds %1 entries").arg(form.File1->count()));
        return ms;
    }
};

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
    Batch batch{env, report, count};

    // Calibration, untimed: which rename the batch makes of each entry, in its order.
    if (!bench::makeFolder(env.drive.host(QStringLiteral("calibration")), names))
        return 2;
    RecordingFileSystem recording(env.files);
    const Platform real = env.platform();
    const Platform withRecording{real.drives, recording, real.settings, real.pictures, real.messages, real.program};
    batch.run(withRecording, QStringLiteral("calibration"));
    std::vector<std::pair<QByteArray, QByteArray>> renames; // old and new name
    std::vector<std::pair<QString, QString>> renamedNames;
    std::vector<QString> newNames;
    for (const auto& [oldPath, newPath] : recording.renames) {
        renamedNames.emplace_back(lastName(oldPath), lastName(newPath));
        renames.emplace_back(QFile::encodeName(lastName(oldPath)), QFile::encodeName(lastName(newPath)));
        newNames.push_back(lastName(newPath));
    }
    newNames = sorted(newNames);
    if (int(renames.size()) != count)
        report.fail(QStringLiteral("the batch made %1 renames, not %2").arg(renames.size()).arg(count));
    if (sorted(bench::namesIn(env.drive.host(QStringLiteral("calibration")))) != newNames)
        report.fail(QStringLiteral("the calibration folder does not hold the new names"));
    QDir(env.drive.host(QStringLiteral("calibration"))).removeRecursively();

    std::vector<double> programMs, bareMs, filesMs;
    for (int run = 0; run < bench::runs(); ++run) {
        const QString programFolder = QStringLiteral("run%1").arg(run);
        const QString bareFolder = QStringLiteral("run%1-bare").arg(run);
        const QString filesFolder = QStringLiteral("run%1-files").arg(run);
        if (!bench::makeFolder(env.drive.host(programFolder), names) ||
            !bench::makeFolder(env.drive.host(bareFolder), names) ||
            !bench::makeFolder(env.drive.host(filesFolder), names))
            return 2;

        const auto timeProgram = [&] {
            programMs.push_back(batch.run(env.platform(), programFolder));
            if (sorted(bench::namesIn(env.drive.host(programFolder))) != newNames)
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
        // The program's file layer alone, paths formed as the batch forms them: what of the
        // batch's time is the file operations and what is the window.
        const auto timeFiles = [&] {
            const QString folder = bench::BenchDrive::drivePath(filesFolder) + QLatin1Char('\\');
            int failures = 0;
            filesMs.push_back(bench::timeMs([&] {
                for (const auto& [from, to] : renamedNames) {
                    if (env.files.rename(folder + from, folder + to))
                        ++failures;
                }
            }));
            if (failures)
                report.fail(QStringLiteral("run %1: %2 renames of the file layer failed").arg(run).arg(failures));
        };
        // Alternate who goes first.
        if (run % 2 == 0) {
            timeProgram();
            timeBare();
            timeFiles();
        } else {
            timeFiles();
            timeBare();
            timeProgram();
        }
        for (const QString& folder : {programFolder, bareFolder, filesFolder})
            QDir(env.drive.host(folder)).removeRecursively();
    }

    report.addTimes(QStringLiteral("batch RenameIncrement %1 files").arg(count), programMs, bareMs, 1.25);
    report.addTimes(QStringLiteral("  HostFileSystem::rename loop alone"), filesMs, bareMs, 0);
    report.note(QStringLiteral("program: Command1 click (Option2, no questions) to the end of the refresh, "
                               "window shown; baseline: renameat2(RENAME_NOREPLACE) loop, same names, same order"));
    return report.print();
}
