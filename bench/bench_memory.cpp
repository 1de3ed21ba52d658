// SPDX-License-Identifier: GPL-3.0-or-later

// Memory: the peak resident size of a process whose shown main window lists a large folder with
// every entry selected, against that of a process that only makes a QApplication and an empty
// shown QWidget. Each is a child process of its own: this binary runs itself again with
// "--child program ROOT" or "--child empty" and reads the figures the child prints.
#include "BenchSupport.h"

#include "FileListBox.h"
#include "Form1.h"
#include "Form1Layout.h"
#include "Settings.h"
#include "Twips.h"

#include <QApplication>
#include <QProcess>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace {

const QString folderName = QStringLiteral("music");

void printPeak()
{
    std::printf("PEAK %ld %ld\n", bench::peakResidentKiB(), bench::residentKiB());
    std::fflush(stdout);
}

int emptyChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(Twips::size(Form1Layout::window.clientWidth, Form1Layout::window.clientHeight));
    window.show();
    if (!bench::waitExposed(&window))
        return 3;
    printPeak();
    return 0;
}

int programChild(int argc, char* argv[], const QString& root, int count)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bench::BenchPlatform env(root);
    if (!env.storeSetting(Settings::lastDrive, QStringLiteral("c:")) ||
        !env.storeSetting(Settings::lastFolder, bench::BenchDrive::drivePath(folderName)) ||
        !env.storeSetting(Settings::fileType, QStringLiteral(" *.mp3")))
        return 3;
    Form1 form(env.platform());
    form.Form_Load();
    form.showCentred();
    if (!bench::waitExposed(&form))
        return 3;
    form.File1->setFocus();
    form.File1->selectAll();
    bench::settle();
    if (form.File1->count() != count || form.ShowSelected() != count) {
        std::fprintf(stderr, "%d entries listed, %d selected, not %d\n", form.File1->count(), form.ShowSelected(),
                     count);
        return 3;
    }
    printPeak();
    return 0;
}

// Runs this binary as a child; the peak and final resident sizes in KiB, or nothing on failure.
std::optional<std::pair<double, double>> runChild(const QStringList& arguments, bench::Report& report)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(120'000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        report.fail(
            QStringLiteral("child %1 failed (exit %2)").arg(arguments.join(QLatin1Char(' '))).arg(child.exitCode()));
        return std::nullopt;
    }
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 3 || words[0] != "PEAK") {
        report.fail(QStringLiteral("child %1 printed no figures").arg(arguments.join(QLatin1Char(' '))));
        return std::nullopt;
    }
    return std::make_pair(words[1].toDouble(), words[2].toDouble());
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
        if (qstrcmp(argv[2], "empty") == 0)
            return emptyChild(argc, argv);
        if (qstrcmp(argv[2], "program") == 0 && argc >= 5)
            return programChild(argc, argv, QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
        std::fprintf(stderr, "unknown child mode\n");
        return 2;
    }

    bench::isolateHome(); // the children inherit it
    QApplication app(argc, argv);
    bench::Report report(QStringLiteral("bench_memory"));

    const int count = bench::files(1'000'000);
    bench::BenchDrive drive;
    if (!drive.isValid() || !bench::makeFolder(drive.host(folderName), bench::musicNames(count)))
        return 2;

    const QStringList programArguments{QStringLiteral("--child"), QStringLiteral("program"), drive.hostRoot(),
                                       QString::number(count)};
    const QStringList emptyArguments{QStringLiteral("--child"), QStringLiteral("empty")};
    // One untimed round first, so that both find the same warm caches. A child that fails here
    // would fail in the timed rounds too; the report already says why.
    if (!runChild(emptyArguments, report)) {
        report.print();
        return 1;
    }
    std::vector<double> programPeak, emptyPeak, programFinal, emptyFinal;
    for (int run = 0; run < bench::runs(); ++run) {
        const auto program = [&] {
            if (const auto figures = runChild(programArguments, report)) {
                programPeak.push_back(figures->first);
                programFinal.push_back(figures->second);
            }
        };
        const auto empty = [&] {
            if (const auto figures = runChild(emptyArguments, report)) {
                emptyPeak.push_back(figures->first);
                emptyFinal.push_back(figures->second);
            }
        };
        if (run % 2 == 0) {
            program();
            empty();
        } else {
            empty();
            program();
        }
    }
    if (programPeak.empty() || emptyPeak.empty()) {
        report.print();
        return 1;
    }

    report.addMemory(QStringLiteral("peak resident, %1 listed + selected").arg(count), programPeak, emptyPeak,
                     64.0 * 1024 * 1024);
    report.addMemory(QStringLiteral("  resident at the end, same processes"), programFinal, emptyFinal, 0);
    report.note(QStringLiteral("program: Form1 shown over the folder, all entries selected; empty: QApplication + "
                               "an empty shown QWidget of the same size; VmHWM / VmRSS of separate processes"));
    return report.print();
}
