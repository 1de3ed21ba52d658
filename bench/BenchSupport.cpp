// SPDX-License-Identifier: GPL-3.0-or-later

#include "BenchSupport.h"

#include "CountLabel.h"
#include "FileListBox.h"
#include "Form1.h"
#include "MethodBindings.h"
#include "Settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace {
// Falls back when the variable is unset or empty, and with a message on stderr when its text is
// not wholly a decimal number from 1 to 10,000,000. The variable is read again at each call, so a
// bad value is reported each time.
int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // strtol leaves `end` at the first character it could not use, so "20x" and "abc" both fail
    // here. A number too large for long comes back as LONG_MAX and fails the upper limit, which
    // also keeps the cast to int below from cutting anything off.
    if (*end != '\0' || value <= 0 || value > 10'000'000) {
        std::fprintf(stderr, "%s=%s is no positive count; using %d\n", name, text, fallback);
        return fallback;
    }
    return int(value);
}

// Counts the processors this process may run on, so a run pinned to two cores reports 2 whatever
// the machine has. The number of processors online is used only when the affinity call fails.
int processors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    return int(sysconf(_SC_NPROCESSORS_ONLN));
}

// Holds the temporary home in a local static: null until isolateHome() fills it, and destroyed at
// normal process exit, when QTemporaryDir removes the folder. Callers get a reference so that
// isolateHome() can assign to it.
std::unique_ptr<QTemporaryDir>& homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

long statusKiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        // The colon must follow directly, so a field whose name merely begins with `field` does
        // not match. Reading line[length] stays inside the string, because the first `length`
        // characters have just matched.
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            // strtol skips the blanks before the number and stops at the unit after it.
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// Picks the unit by size: 0.25 gives "250.0 us", 12.5 gives "12.50 ms" and 1500 gives "1.500 s".
QString formatMs(double ms)
{
    if (ms < 1.0)
        return QString::asprintf("%.1f us", ms * 1000.0);
    if (ms < 1000.0)
        return QString::asprintf("%.2f ms", ms);
    return QString::asprintf("%.3f s", ms / 1000.0);
}

QString formatMiB(double kib)
{
    return QString::asprintf("%.1f MiB", kib / 1024.0);
}

// The lowest and highest value, in that order. `values` must hold at least one element, since both
// iterators are dereferenced.
std::pair<double, double> range(const std::vector<double>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {*low, *high};
}
} // namespace

int runs()
{
    return envInt("QV_BENCH_RUNS", 5);
}

int files(int defaultCount)
{
    return envInt("QV_BENCH_FILES", defaultCount);
}

QString platformName()
{
    return QGuiApplication::platformName();
}

void isolateHome()
{
    // A second call changes nothing, so paths already handed out through the environment stay
    // valid.
    if (homeDir())
        return;
    homeDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qv-bench-home-XXXXXX"));
    const QByteArray home = QFile::encodeName(homeDir()->path());
    ::setenv("HOME", home.constData(), 1);
    // XDG variables inherited from the user's session would take precedence over HOME, so each is
    // set too. The folder is the variable's name in lower case, such as xdg_config_home below the
    // temporary home.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const QByteArray folder = home + '/' + QByteArray(name).toLower();
        QDir().mkpath(QFile::decodeName(folder));
        ::setenv(name, folder.constData(), 1);
    }
    // Qt wants the runtime folder private to the user.
    const QByteArray runtime = home + "/runtime";
    QDir().mkpath(QFile::decodeName(runtime));
    ::chmod(runtime.constData(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
}

// A null string as long as isolateHome() has not run.
QString isolatedHome()
{
    return homeDir() ? homeDir()->path() : QString();
}

// Index 0 gives "track0 - Artist 0.mp3", 1 gives "Track1 - Artist 1.txt" and 2 gives "TRACK2 -
// Artist 2.MP3". Even indexes match the pattern, so an odd count has one more match than rejects:
// 5 names hold 3 matches.
std::vector<QString> mixedNames(int count)
{
    static const char* const stems[] = {"track", "Track", "TRACK", "Song", "song", "Mix"};
    static const char* const matching[] = {".mp3", ".MP3", ".Mp3", ".mP3"};
    static const char* const others[] = {".txt", ".JPG", ".mp4", ".mp3.bak", ".Mp33", ".wav"};
    std::vector<QString> names;
    names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Halving i first steps through each table one entry at a time. With i % 4 alone, even
        // indexes would reach only entries 0 and 2 of `matching`.
        const char* extension = i % 2 == 0 ? matching[(i / 2) % 4] : others[(i / 2) % 6];
        // The number after the stem starts over at 977, but the one after "Artist" is the index
        // itself and keeps every name unique.
        names.push_back(QLatin1String(stems[i % 6]) + QString::number(i % 977) + QStringLiteral(" - Artist ") +
                        QString::number(i) + QLatin1String(extension));
    }
    return names;
}

namespace {
// Music names: a stem, a blank, what `middle` makes of the file's number, an ending of ".mp3"
// in one of three letter cases.
std::vector<QString> musicLike(int count, const std::array<const char*, 6>& stems,
                               const std::function<QString(int)>& middle)
{
    static const char* const extensions[] = {".mp3", ".MP3", ".Mp3"};
    std::vector<QString> names;
    names.reserve(std::size_t(count));
    // Stem and ending both follow from the index, so a stem always carries the same ending. Names
    // stay unique only because each `middle` passed in puts the file's own number into its text.
    // The stems are read as UTF-8 for the accented ones.
    for (int i = 0; i < count; ++i)
        names.push_back(QString::fromUtf8(stems[std::size_t(i % 6)]) + QLatin1Char(' ') + middle(i) +
                        QLatin1String(extensions[i % 3]));
    return names;
}
} // namespace

std::vector<QString> musicNames(int count)
{
    // Numbers start at 1 and the part number runs from 0 to 12: index 0 gives "track 1 Part
    // 0.mp3", index 13 gives "Track 14 Part 0.MP3". The batch benchmark replaces " Part " in these
    // names, so that text must stay in every one.
    return musicLike(count, {"track", "Track", "TRACK", "Song", "song", "Mix"},
                     [](int i) { return QString::number(i + 1) + QStringLiteral(" Part ") + QString::number(i % 13); });
}

std::vector<QString> accentedMusicNames(int count)
{
    return musicLike(count, {"Überfall", "überfall", "Äpfel", "Straße", "Öl", "Café"},
                     [](int i) { return QString::number(i + 1) + QStringLiteral(" Teil ") + QString::number(i % 13); });
}

std::vector<QString> longMusicNames(int count)
{
    // The number is padded with zeros to seven digits, so names with the same stem have the same
    // length up to 9,999,999: index 0 gives "Track 0000001 - Artist Name.mp3".
    return musicLike(count, {"Track", "track", "TRACK", "Song", "song", "Tune"}, [](int i) {
        return QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0')) + QStringLiteral(" - Artist Name");
    });
}

QByteArray benchLocale()
{
    const QByteArray chosen = qgetenv("QV_BENCH_LOCALE");
    // An unset variable and an empty one are treated alike.
    return chosen.isEmpty() ? QByteArray("de_DE.UTF-8") : chosen;
}

void useBenchLocale()
{
    ::setenv("LC_ALL", benchLocale().constData(), 1);
}

// Stops at the first failure and leaves the files made so far in place. Names are encoded with
// QFile::encodeName, as namesIn() decodes them, so that a list read back can be compared with the
// one passed in.
bool makeFolder(const QString& hostFolder, const std::vector<QString>& names)
{
    if (!QDir().mkpath(hostFolder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(hostFolder));
        return false;
    }
    const QByteArray folder = QFile::encodeName(hostFolder) + '/';
    for (const QString& name : names) {
        const QByteArray path = folder + QFile::encodeName(name);
        // O_EXCL makes a name that already exists an error. Without it a duplicate in `names`, or
        // a file left in the folder, would pass unnoticed and the folder would hold fewer new
        // files than the benchmark counts on.
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "cannot create %s: %s\n", path.constData(), std::strerror(errno));
            return false;
        }
        ::close(fd);
    }
    return true;
}

// A folder that cannot be opened gives an empty list, the same as an empty folder.
std::vector<QString> namesIn(const QString& hostFolder)
{
    std::vector<QString> names;
    DIR* dir = ::opendir(QFile::encodeName(hostFolder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        // Takes only entries reported as regular files, which leaves out "." and "..", subfolders
        // and symbolic links.
        if (entry->d_type == DT_REG)
            names.push_back(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

namespace {
// Returned even when the folder could not be made, so callers have to ask isValid() before using
// its path.
std::unique_ptr<QTemporaryDir> temporaryRoot()
{
    auto root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qv-bench-XXXXXX"));
    if (!root->isValid())
        std::fprintf(stderr, "cannot make a temporary folder: %s\n", qPrintable(root->errorString()));
    return root;
}
} // namespace

// The members are initialised in the order of their declaration, each from the one before: folder,
// path, table. If the temporary folder failed, the root path stays empty, and that is what
// isValid() tests.
BenchDrive::BenchDrive()
    : m_temporary(temporaryRoot())
    , m_rootPath(m_temporary->isValid() ? m_temporary->path() : QString())
    , m_drives({Drive{QLatin1Char('C'), m_rootPath, QString(), true}})
{
}

// m_temporary stays null here, so destroying this object leaves the folder to the process that
// made it.
BenchDrive::BenchDrive(const QString& existingRoot)
    : m_rootPath(existingRoot)
    , m_drives({Drive{QLatin1Char('C'), m_rootPath, QString(), true}})
{
}

QString BenchDrive::drivePath(const QString& relative)
{
    QString path = QStringLiteral("C:\\") + relative;
    // Nested paths work too: "a/b" becomes "C:\a\b".
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path;
}

MessageBox::Answer AnsweringMessageBox::show(const QString& prompt, Buttons buttons, Icon, const QString&)
{
    prompts.push_back(prompt);
    return buttons == Buttons::YesNo ? Yes : Ok;
}

// The file operations and the picture loader are built on the drive's table, so `drive` has to
// stay declared before them in the class, and `settingsDir` before `settings`.
BenchPlatform::BenchPlatform()
    : files(drive.drives())
    , settings(settingsDir.path())
    , pictures(drive.drives())
{
}

BenchPlatform::BenchPlatform(const QString& existingRoot)
    : drive(existingRoot)
    , files(drive.drives())
    , settings(settingsDir.path())
    , pictures(drive.drives())
{
}

bool BenchPlatform::storeSetting(const QString& key, const QString& value)
{
    const Result<> stored = settings.store(Settings::organisation, Settings::section, {{key, value}});
    if (!stored)
        std::fprintf(stderr, "cannot store %s: %s\n", qPrintable(key), qPrintable(stored.error().description));
    return stored.ok();
}

// The window must have been shown already, since nothing here shows it. A time-out leaves it as it
// is and returns false.
bool waitExposed(QWidget* window, int timeoutMs)
{
    const Clock::time_point start = Clock::now();
    // windowHandle() is null until the widget has a native window, so that is tested first. The
    // exposure is tested again before the time limit, so a window exposed in the last round still
    // counts.
    while (!(window->windowHandle() && window->windowHandle()->isExposed())) {
        if (millisecondsSince(start) > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        // A short sleep keeps the wait from occupying a processor while the window system works.
        // It also means the wait is only accurate to about a millisecond.
        QThread::msleep(1);
    }
    settle();
    return true;
}

// Posted events are delivered first, then whatever the event loop has pending. It does not wait
// for events that arrive later.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

long peakResidentKiB()
{
    return statusKiB("VmHWM");
}

long residentKiB()
{
    return statusKiB("VmRSS");
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double timeMs(const std::function<void()>& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return millisecondsSince(start);
}

// Takes its argument by value because it sorts it; callers keep their figures in run order, which
// pairing them by run depends on. An even count averages the middle two: {1, 2, 4, 10} gives 3. An
// empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

Report::Report(QString benchmark)
    : m_benchmark(std::move(benchmark))
{
}

void Report::addTimes(const QString& name, const std::vector<double>& programMs, const std::vector<double>& baselineMs,
                      double targetRatio)
{
    std::vector<double> ratios;
    // Each run is compared with the baseline of the same run, so a slow spell of the machine that
    // hits both largely cancels out. Program {10, 30, 20} against baseline {10, 10, 25} gives
    // ratios 1, 3 and 0.8, median 1.0, where the medians alone would give 20 / 10 = 2. A baseline
    // of zero counts as ratio 0 instead of dividing by it.
    for (std::size_t i = 0; i < programMs.size() && i < baselineMs.size(); ++i)
        ratios.push_back(baselineMs[i] > 0.0 ? programMs[i] / baselineMs[i] : 0.0);
    const double ratio = median(ratios);
    Row row;
    row.name = name;
    row.program = formatMs(median(programMs));
    row.baseline = formatMs(median(baselineMs));
    row.comparison = QString::asprintf("%.2fx", ratio);
    row.target = targetRatio > 0 ? QString::asprintf("<=%.2fx", targetRatio) : QStringLiteral("-");
    // Reaching the target exactly counts as met. The comparison uses the unrounded ratio, so 1.052
    // misses a target of 1.05 although the table prints 1.05x.
    row.verdict = targetRatio <= 0       ? QStringLiteral("-")
                  : ratio <= targetRatio ? QStringLiteral("met")
                                         : QStringLiteral("MISSED");
    const auto [programLow, programHigh] = range(programMs);
    const auto [baselineLow, baselineHigh] = range(baselineMs);
    const auto [ratioLow, ratioHigh] = range(ratios);
    row.detail = QStringLiteral("%1 runs: program %2 .. %3, baseline %4 .. %5, ratio %6 .. %7")
                     .arg(programMs.size())
                     .arg(formatMs(programLow), formatMs(programHigh), formatMs(baselineLow), formatMs(baselineHigh),
                          QString::asprintf("%.2fx", ratioLow), QString::asprintf("%.2fx", ratioHigh));
    m_rows.push_back(row);
}

void Report::addTimesWithin(const QString& name, const std::vector<double>& programMs,
                            const std::vector<double>& baselineMs, double targetMs)
{
    // Target 0 leaves the target and verdict columns at "-". Both are then overwritten in the row
    // just added, while the ratio column stays for scale.
    addTimes(name, programMs, baselineMs, 0);
    Row& row = m_rows.back();
    row.target = QStringLiteral("<=") + formatMs(targetMs);
    row.verdict = median(programMs) <= targetMs ? QStringLiteral("met") : QStringLiteral("MISSED");
}

void Report::addMemory(const QString& name, const std::vector<double>& programKiB,
                       const std::vector<double>& baselineKiB, double targetDifferenceBytes)
{
    const double program = median(programKiB);
    const double baseline = median(baselineKiB);
    // The two medians are subtracted, not the runs paired: 61440 KiB against 40960 KiB is 20971520
    // bytes, printed as "+20.0 MiB". A negative result means the program used less than the
    // baseline.
    const double differenceBytes = (program - baseline) * 1024.0;
    Row row;
    row.name = name;
    row.program = formatMiB(program);
    row.baseline = formatMiB(baseline);
    row.comparison = QString::asprintf("%+.1f MiB", differenceBytes / 1048576.0);
    row.target = targetDifferenceBytes > 0 ? QString::asprintf("<=+%.0f MiB", targetDifferenceBytes / 1048576.0)
                                           : QStringLiteral("-");
    row.verdict = targetDifferenceBytes <= 0                 ? QStringLiteral("-")
                  : differenceBytes <= targetDifferenceBytes ? QStringLiteral("met")
                                                             : QStringLiteral("MISSED");
    const auto [programLow, programHigh] = range(programKiB);
    const auto [baselineLow, baselineHigh] = range(baselineKiB);
    row.detail = QStringLiteral("%1 runs: program %2 .. %3, empty %4 .. %5 (difference %6 MiB)")
                     .arg(programKiB.size())
                     .arg(formatMiB(programLow), formatMiB(programHigh), formatMiB(baselineLow),
                          formatMiB(baselineHigh), QString::asprintf("%.1f", differenceBytes / 1048576.0));
    m_rows.push_back(row);
}

void Report::addRatio(const QString& name, const std::vector<double>& ratios, double targetRatio)
{
    const double ratio = median(ratios);
    Row row;
    row.name = name;
    row.program = QStringLiteral("-");
    row.baseline = QStringLiteral("-");
    row.comparison = QString::asprintf("%.3fx", ratio);
    row.target = QString::asprintf("<%.2fx", targetRatio);
    // Strictly below, unlike the time cases: with target 1.0 a ratio of exactly 1 is a miss,
    // because equal speed is not faster.
    row.verdict = ratio < targetRatio ? QStringLiteral("met") : QStringLiteral("MISSED");
    const auto [low, high] = range(ratios);
    row.detail = QStringLiteral("%1 runs: ratio %2 .. %3")
                     .arg(ratios.size())
                     .arg(QString::asprintf("%.3fx", low), QString::asprintf("%.3fx", high));
    m_rows.push_back(row);
}

void Report::note(const QString& line)
{
    m_notes.push_back(line);
}

void Report::fail(const QString& why)
{
    m_failures.push_back(why);
}

// Prints the table for people first, then the notes, the RESULT lines and the failures. It asks Qt
// for the platform name, so the application object must still exist.
int Report::print() const
{
    std::printf("== %s  platform=%s  nproc=%d  runs=%d ==\n", qPrintable(m_benchmark), qPrintable(platformName()),
                processors(), runs());
    std::printf("%-58s %11s %11s %9s %9s  %s\n", "case", "program", "baseline", "ratio", "target", "verdict");
    for (const Row& row : m_rows) {
        std::printf("%-58s %11s %11s %9s %9s  %s\n", qPrintable(row.name), qPrintable(row.program),
                    qPrintable(row.baseline), qPrintable(row.comparison), qPrintable(row.target),
                    qPrintable(row.verdict));
        std::printf("    %s\n", qPrintable(row.detail));
    }
    for (const QString& line : m_notes)
        std::printf("  note: %s\n", qPrintable(line));
    // The fields are separated by "|" and nothing is escaped, so a case name must not contain that
    // character. Their order is benchmark, platform, case, program, baseline, comparison, target,
    // verdict.
    for (const Row& row : m_rows)
        std::printf("RESULT|%s|%s|%s|%s|%s|%s|%s|%s\n", qPrintable(m_benchmark), qPrintable(platformName()),
                    qPrintable(row.name), qPrintable(row.program), qPrintable(row.baseline), qPrintable(row.comparison),
                    qPrintable(row.target), qPrintable(row.verdict));
    for (const QString& why : m_failures)
        std::printf("FAILED: %s\n", qPrintable(why));
    std::fflush(stdout);
    // Only fail() turns the exit code to 1. A verdict of MISSED does not.
    return m_failures.empty() ? 0 : 1;
}

// Orders by QString's own comparison, by code units and not by locale, so two lists of the same
// names come out equal whatever LC_ALL says.
std::vector<QString> sorted(std::vector<QString> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

int renameThroughBatch(FileSystem& files, const QString& folder,
                       const std::vector<std::pair<QString, QString>>& renames, bool listed)
{
    int failures = 0;
    const QString path = BenchDrive::drivePath(folder);
    // Without `listed` an empty listing stands in, so no folder is read and the check below
    // passes.
    Result<FolderListing> listing = listed ? files.listFiles(path) : Result<FolderListing>(FolderListing{});
    // With no listing no batch is begun, and every rename counts as failed.
    if (!listing)
        return int(renames.size());
    // These are pointers into `listing`, not copies. It is declared before the batch and so
    // outlives it; moving it into a narrower scope would leave them dangling.
    const HeldNames held{&listing->names, &listing->otherNames, listing->watch.get()};
    const std::unique_ptr<RenameBatch> batch = files.beginBatch(path, listed ? held : HeldNames{});
    for (const auto& [from, to] : renames) {
        if (!batch->rename(from, to))
            ++failures;
    }
    // A failure at the end adds one of its own, so the result can exceed the number of pairs by
    // one. Callers should test it against zero.
    if (!batch->finish())
        ++failures;
    return failures;
}

// A failed check is noted in the report and the run goes on, so a time comes back even then; the
// report's exit code tells whether it can be used.
double clickRename(BenchPlatform& env, Report& report, const Platform& platform, const QString& folder, Method method,
                   int count, const std::function<void()>& atClick)
{
    // The window takes its drive, folder and file pattern from the stored settings, so they must
    // be written before Form_Load() below.
    if (!env.storeSetting(Settings::lastDrive, QStringLiteral("c:")) ||
        !env.storeSetting(Settings::lastFolder, BenchDrive::drivePath(folder)) ||
        !env.storeSetting(Settings::fileType, QStringLiteral(" *.mp3")))
        report.fail(QStringLiteral("cannot store the settings"));
    Form1 form(platform);
    form.Form_Load();
    form.showCentred();
    if (!waitExposed(&form))
        report.fail(QStringLiteral("the main window was never exposed"));
    QRadioButton* option = form.*bindingOf(method).button;
    option->setChecked(true);
    if (!option->isEnabled() || !option->isChecked())
        report.fail(QStringLiteral("the method %1 is not available").arg(option->objectName()));
    form.Check2->setChecked(false);
    form.Text1->clear();
    form.File1->setFocus();
    form.File1->selectAll();
    settle();
    // Checked before the clock starts: a list that is short or only partly selected would rename
    // fewer files and look fast.
    if (form.File1->count() != count || form.ShowSelected() != count || !form.Command1->isEnabled())
        report.fail(QStringLiteral("%1 entries listed, %2 selected, not %3")
                        .arg(form.File1->count())
                        .arg(form.ShowSelected())
                        .arg(count));
    // Only boxes shown from here on count against the batch.
    env.messages.prompts.clear();
    // Runs after all checks and pending events, so that counters reset here take in nothing but
    // the click's work.
    if (atClick)
        atClick();

    const double ms = timeMs([&] {
        form.Command1->click();
        settle(); // the refreshed list painted
    });

    // Carriage returns become "|" so that a prompt of several lines stays on one line of output.
    for (const QString& prompt : env.messages.prompts)
        report.fail(QStringLiteral("the batch showed a box: ") +
                    QString(prompt).replace(QLatin1Char('\r'), QLatin1Char('|')));
    // The label and the refreshed list are checked separately: the first shows that the batch
    // counted every file, the second that re-reading the folder found as many entries as before.
    if (form.Label4->text() != QString::number(count))
        report.fail(QStringLiteral("Label4 reads \"%1\" after the batch").arg(form.Label4->text()));
    if (form.File1->count() != count)
        report.fail(QStringLiteral("the refreshed list holds %1 entries").arg(form.File1->count()));
    return ms;
}

} // namespace bench
