// SPDX-License-Identifier: GPL-3.0-or-later

// Selection and counting: in the shown main window with a large folder listed, select every entry,
// count the selection with ShowSelected, and make the batch loop's reads (entry text and selected
// flag of every index), against the same work on a plain vector of names and a vector of flags.
#include "BenchSupport.h"

#include "FileListBox.h"
#include "Form1.h"
#include "Settings.h"

#include <QApplication>

#include <algorithm>

namespace {

// Each round first clears the selection on both sides, then times the window's list and the plain
// vectors one after the other. Every timing lambda appends one figure to each of its series, so
// the two Figures stay in step, round by round. Within a lambda the order matters: the count and
// the reads work on the selection that the select step has just made, and their totals are checked
// against the number of files. A mismatch is recorded in the report and the run goes on, while a
// failed setup ends the program before anything is timed.
struct Figures {
    std::vector<double> select, count, reads, selectAndCount;
};

// The plain equivalent of the file list: names, and one flag per entry.
struct PlainList {
    std::vector<QString> names;
    // One char per flag rather than bool: std::vector<bool> packs its bits and has no data(),
    // which the baseline hands to bench::keep. It must be as long as names, since the reads index
    // both with the same i.
    std::vector<char> selected;

    int countSelected() const
    {
        int n = 0;
        for (std::size_t i = 0; i < selected.size(); ++i) {
            if (selected[i] != 0)
                ++n;
        }
        return n;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    bench::isolateHome();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    bench::Report report(QStringLiteral("bench_selection"));

    const int count = bench::files(100'000);
    bench::BenchPlatform env;
    if (!bench::makeFolder(env.drive.host(QStringLiteral("music")), bench::musicNames(count)))
        return 2;
    // Stored before the form is made, because nothing else here tells it which folder to list; the
    // count check below shows whether the folder was taken up.
    if (!env.storeSetting(Settings::lastDrive, QStringLiteral("c:")) ||
        !env.storeSetting(Settings::lastFolder, bench::BenchDrive::drivePath(QStringLiteral("music"))) ||
        !env.storeSetting(Settings::fileType, QStringLiteral(" *.mp3")))
        return 2;

    Form1 form(env.platform());
    form.Form_Load();
    form.showCentred();
    if (!bench::waitExposed(&form))
        report.fail(QStringLiteral("the main window was never exposed"));
    FileListBox* list = form.File1;
    list->setFocus();
    if (list->count() != count)
        report.fail(QStringLiteral("the file list holds %1 entries, not %2").arg(list->count()).arg(count));

    // The names are copied out of the list itself, so both sides read the same entries in the same
    // order.
    PlainList plain;
    for (int i = 0; i < list->count(); ++i)
        plain.names.push_back(list->entry(i));

    Figures program, baseline;
    std::vector<double> repaints;
    for (int run = 0; run < bench::runs(); ++run) {
        // Without the settling here, work left over from clearing could run inside the timed
        // steps. The assign below also gives the flags their length in the first round.
        list->clearSelection();
        bench::settle();
        plain.selected.assign(plain.names.size(), 0);

        const auto timeProgram = [&] {
            int selected = 0;
            program.select.push_back(bench::timeMs([&] { list->selectAll(); }));
            program.count.push_back(bench::timeMs([&] { selected = form.ShowSelected(); }));
            // The sum of the two figures just taken, not a third measurement: 3 ms and 2 ms give 5
            // ms.
            program.selectAndCount.push_back(program.select.back() + program.count.back());
            // Settling after the count puts the repaint in a series of its own, outside both the
            // selection figures and the reads that follow.
            repaints.push_back(bench::timeMs([] { bench::settle(); }));
            qsizetype characters = 0;
            int flags = 0;
            program.reads.push_back(bench::timeMs([&] {
                for (int i = 0; i < count; ++i) {
                    const QString entry = list->entry(i);
                    characters += entry.size();
                    flags += list->isEntrySelected(i) ? 1 : 0;
                }
            }));
            // Nothing else uses the sum of the lengths, so this gives the entry reads a result
            // that is needed.
            bench::keep(characters);
            if (selected != count || flags != count)
                report.fail(QStringLiteral("ShowSelected gives %1 and the flags %2, not %3")
                                .arg(selected)
                                .arg(flags)
                                .arg(count));
        };
        const auto timeBaseline = [&] {
            int selected = 0;
            baseline.select.push_back(
                bench::timeMs([&] { std::fill(plain.selected.begin(), plain.selected.end(), char(1)); }));
            bench::keep(plain.selected.data());
            baseline.count.push_back(bench::timeMs([&] { selected = plain.countSelected(); }));
            bench::keep(selected);
            baseline.selectAndCount.push_back(baseline.select.back() + baseline.count.back());
            qsizetype characters = 0;
            int flags = 0;
            baseline.reads.push_back(bench::timeMs([&] {
                for (std::size_t i = 0; i < plain.names.size(); ++i) {
                    // Copying a QString shares its characters and only raises a reference count,
                    // so this costs far less than copying the text.
                    const QString entry = plain.names[i];
                    characters += entry.size();
                    flags += plain.selected[i] != 0 ? 1 : 0;
                }
            }));
            bench::keep(characters);
            bench::keep(flags);
            if (selected != count || flags != count)
                report.fail(QStringLiteral("the plain count is wrong"));
        };
        // Even rounds time the program first and odd rounds the baseline, so neither side always
        // gains or loses by its place.
        if (run % 2 == 0) {
            timeProgram();
            timeBaseline();
        } else {
            timeBaseline();
            timeProgram();
        }
    }

    const QString size = QString::number(count);
    report.addTimes(QStringLiteral("select all + ShowSelected, %1").arg(size), program.selectAndCount,
                    baseline.selectAndCount, 5.0);
    report.addTimes(QStringLiteral("  select all alone, %1").arg(size), program.select, baseline.select, 0);
    report.addTimes(QStringLiteral("  ShowSelected alone, %1").arg(size), program.count, baseline.count, 0);
    report.addTimes(QStringLiteral("entry(i) + isEntrySelected(i) reads, %1").arg(size), program.reads, baseline.reads,
                    0);
    report.note(QStringLiteral("program: File1->selectAll() and Form1::ShowSelected() in the shown main window; "
                               "the repaint after select all, not counted above, took %1 ms (median)")
                    .arg(bench::median(repaints), 0, 'f', 2));
    report.note(QStringLiteral("baseline: std::fill of a std::vector<char>, a counting loop, and the same reads on "
                               "a std::vector<QString>"));
    return report.print();
}
