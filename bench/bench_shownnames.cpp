// SPDX-License-Identifier: GPL-3.0-or-later

// Shown names: the text the file list's model gives for every row of a large listing, as the
// view asks for each row it paints (an accessibility tool or a view without uniform row sizes
// asks for all of them), against reading the same rows' names alone, as the model held them
// before they were shown with codes. Two listings: names of printable ASCII, which most are, and
// the same names with an accented letter, which take the full look at every character.
#include "BenchSupport.h"

#include "FileListModel.h"
#include "NamesAsListed.h"

#include <QCoreApplication>

namespace {

void timeRows(const QString& name, const std::vector<QString>& names, double targetRatio, bench::Report& report)
{
    NamesAsListed files(names);
    FileListModel model(files);
    ignoreFailure(model.setPattern(QStringLiteral("*.mp3"))); // no folder yet: nothing to read
    if (const Result<> listed = model.setPath(QStringLiteral("C:\\Music")); !listed)
        report.fail(name + QStringLiteral(": ") + listed.error().description);
    if (model.rowCount() != int(names.size()))
        report.fail(QStringLiteral("%1: %2 rows, not %3").arg(name).arg(model.rowCount()).arg(names.size()));
    std::vector<double> shownMs, readMs;
    for (int run = 0; run < bench::runs(); ++run) {
        readMs.push_back(bench::timeMs([&] {
            for (int row = 0, rows = model.rowCount(); row < rows; ++row)
                bench::keep(QVariant(model.name(model.index(row).row())));
        }));
        shownMs.push_back(bench::timeMs([&] {
            for (int row = 0, rows = model.rowCount(); row < rows; ++row)
                bench::keep(model.data(model.index(row), Qt::DisplayRole));
        }));
    }
    report.addTimes(name, shownMs, readMs, targetRatio);
}

} // namespace

int main(int argc, char* argv[])
{
    bench::isolateHome();
    QCoreApplication app(argc, argv);
    bench::Report report(QStringLiteral("bench_shownnames"));

    const int count = bench::files(1'000'000);
    const std::vector<QString> plain = bench::musicNames(count);
    std::vector<QString> accented;
    accented.reserve(plain.size());
    for (const QString& name : plain)
        accented.push_back(QStringLiteral("Caf\u00e9 ") + name);

    timeRows(QStringLiteral("shown text of every row, %1 ASCII names").arg(count), plain, 0, report);
    timeRows(QStringLiteral("shown text of every row, %1 accented names").arg(count), accented, 0, report);
    report.note(QStringLiteral("program: the model's display text of every row; baseline: the same rows' names read "
                               "from the model as plain text"));
    return report.print();
}
