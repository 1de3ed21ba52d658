// SPDX-License-Identifier: GPL-3.0-or-later

// Memory: the peak resident size of a process whose shown main window lists a large folder of
// music-like names (thirty characters each) with every entry selected by Ctrl+A, against that of a
// process that only makes a QApplication and an empty shown QWidget of the same size. Each is a
// child process of its own: this binary runs itself again with "--child program ROOT COUNT" or
// "--child empty" and reads the figures the child prints. Both kinds run as they come, then again
// with the accessibility bus on (a session bus and AT-SPI's of their own, on an Xvfb of their own),
// as on a desktop where a screen reader may listen; the program's child also times its Ctrl+A.
#include "BenchSupport.h"

#include "AtSpiSession.h"
#include "FileListBox.h"
#include "Form1.h"
#include "Form1Layout.h"
#include "Settings.h"
#include "Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

const QString folderName = QStringLiteral("music");

void printFigures(double selectMs)
{
    std::printf("PEAK %ld %ld %.3f %d\n", bench::peakResidentKiB(), bench::residentKiB(), selectMs,
                QAccessible::isActive() ? 1 : 0);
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
    printFigures(0);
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
    bench::settle();
    // Ctrl+A as the user types it, until the list has painted the selection.
    const double selectMs = bench::timeMs([&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        QCoreApplication::sendEvent(form.File1, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        QCoreApplication::sendEvent(form.File1, &release);
        form.File1->viewport()->repaint();
        bench::settle();
    });
    if (form.File1->count() != count || form.ShowSelected() != count) {
        std::fprintf(stderr, "%d entries listed, %d selected, not %d\n", form.File1->count(), form.ShowSelected(),
                     count);
        return 3;
    }
    printFigures(selectMs);
    return 0;
}

struct Figures {
    double peakKiB = 0;
    double finalKiB = 0;
    double selectMs = 0;
    bool accessible = false;
};

// Runs this binary as a child; its figures, or nothing on failure.
std::optional<Figures> runChild(const QStringList& arguments, bench::Report& report)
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
    if (words.size() != 5 || words[0] != "PEAK") {
        report.fail(QStringLiteral("child %1 printed no figures").arg(arguments.join(QLatin1Char(' '))));
        return std::nullopt;
    }
    return Figures{words[1].toDouble(), words[2].toDouble(), words[3].toDouble(), words[4] == "1"};
}

struct Rounds {
    std::vector<double> programPeak, emptyPeak, programFinal, emptyFinal, selectMs;
    bool accessible = true; // every child had the bridge up
};

// The program and the empty window in turn, each going first every other round, after one round
// untimed so that both find the same warm caches.
std::optional<Rounds> measure(const QStringList& programArguments, bench::Report& report)
{
    const QStringList emptyArguments{QStringLiteral("--child"), QStringLiteral("empty")};
    if (!runChild(emptyArguments, report) || !runChild(programArguments, report))
        return std::nullopt;
    Rounds rounds;
    for (int run = 0; run < bench::runs(); ++run) {
        const auto program = [&] {
            if (const auto figures = runChild(programArguments, report)) {
                rounds.programPeak.push_back(figures->peakKiB);
                rounds.programFinal.push_back(figures->finalKiB);
                rounds.selectMs.push_back(figures->selectMs);
                rounds.accessible = rounds.accessible && figures->accessible;
            }
        };
        const auto empty = [&] {
            if (const auto figures = runChild(emptyArguments, report)) {
                rounds.emptyPeak.push_back(figures->peakKiB);
                rounds.emptyFinal.push_back(figures->finalKiB);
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
    if (rounds.programPeak.empty() || rounds.emptyPeak.empty())
        return std::nullopt;
    return rounds;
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
    if (!drive.isValid() || !bench::makeFolder(drive.host(folderName), bench::longMusicNames(count)))
        return 2;
    const QStringList programArguments{QStringLiteral("--child"), QStringLiteral("program"), drive.hostRoot(),
                                       QString::number(count)};
    const QString size = QString::number(count);

    const std::optional<Rounds> plain = measure(programArguments, report);
    if (!plain) {
        report.print();
        return 1;
    }
    report.addMemory(QStringLiteral("peak resident, %1 listed + selected").arg(size), plain->programPeak,
                     plain->emptyPeak, 0);
    report.addMemory(QStringLiteral("  resident at the end, same processes"), plain->programFinal, plain->emptyFinal,
                     0);

    // The children on a desktop session of their own with the accessibility bus: its environment
    // is this process's, which they inherit.
    std::optional<Rounds> accessible;
    {
        const AtSpiSession session;
        if (session.running())
            accessible = measure(programArguments, report);
        else
            report.note(QStringLiteral("no accessibility bus (%1): its cases are left out").arg(session.reason()));
    }
    if (accessible) {
        if (!accessible->accessible)
            report.fail(QStringLiteral("a child on the accessibility bus had no accessibility bridge"));
        report.addMemory(QStringLiteral("peak resident, %1 listed + selected, accessibility bus on").arg(size),
                         accessible->programPeak, accessible->emptyPeak, 64.0 * 1024 * 1024);
        report.addMemory(QStringLiteral("  resident at the end, same processes"), accessible->programFinal,
                         accessible->emptyFinal, 0);
        report.addTimesWithin(QStringLiteral("Ctrl+A to painted, %1 rows, accessibility bus on").arg(size),
                              accessible->selectMs, plain->selectMs, 5);
    }
    report.note(QStringLiteral("program: Form1 shown over the folder (names of 30 characters), Ctrl+A in the file "
                               "list; empty: QApplication + an empty shown QWidget of the same size; VmHWM / VmRSS of "
                               "separate processes. Ctrl+A's baseline: the same keys with the bus off"));
    return report.print();
}
