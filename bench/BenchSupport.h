// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What every benchmark shares: the sizes and run counts from the environment, folders of made-up
// files, the real platform over a temporary drive, timing and the report.

#include "DriveTable.h"
#include "HostFileSystem.h"
#include "IniSettingsFile.h"
#include "MessageBox.h"
#include "NamingMethods.h"
#include "PictureLoader.h"
#include "Platform.h"
#include "Program.h"

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace bench {

// QV_BENCH_RUNS (default 5): how many runs each figure is the median of.
int runs();
// QV_BENCH_FILES, when set, overrides the folder size every case would use.
int files(int defaultCount);
// "offscreen", "xcb", ...: the platform the process runs on (after QApplication exists).
QString platformName();

// Points HOME and the XDG folders at a temporary folder, so that nothing a benchmark or its child
// processes start (fonts, settings, caches) writes to the user's home. Call before QApplication.
void isolateHome();
// The temporary folder isolateHome() made.
QString isolatedHome();

// File names of the listing cases: every second one ends in some letter case of ".mp3", the
// others in extensions the pattern "*.mp3" must reject; mixed letter case, numbers inside.
std::vector<QString> mixedNames(int count);
// File names that all match "*.mp3", in mixed letter case with unpadded numbers.
std::vector<QString> musicNames(int count);
// The same with a letter beyond ASCII in every name ("Überfall 12 Teil 3.mp3"), as a German
// music folder's: each name's sort key comes from the collation itself.
std::vector<QString> accentedMusicNames(int count);
// Music names of thirty characters ("Track 0000042 - Artist Name.mp3"), as a music folder's run.
std::vector<QString> longMusicNames(int count);

// The user's locale the lists order names in: QV_BENCH_LOCALE, else de_DE.UTF-8, set as LC_ALL
// for this process and the ones it starts. Call before QApplication.
void useBenchLocale();
QByteArray benchLocale();
// Creates empty files of these names in a new folder; false (with a message) when one fails.
bool makeFolder(const QString& hostFolder, const std::vector<QString>& names);
// The plain names in a host folder, in no particular order.
std::vector<QString> namesIn(const QString& hostFolder);
std::vector<QString> sorted(std::vector<QString> names);

// A folder that stands for drive C: a new temporary one, or one that another process made.
class BenchDrive {
public:
    BenchDrive();
    explicit BenchDrive(const QString& existingRoot);
    bool isValid() const { return !m_rootPath.isEmpty(); }
    const DriveTable& drives() const { return m_drives; }
    DriveTable& drives() { return m_drives; }
    QString hostRoot() const { return m_rootPath; }
    // "music" gives the host path below the root and "C:\music".
    QString host(const QString& relative) const { return m_rootPath + QLatin1Char('/') + relative; }
    static QString drivePath(const QString& relative);

private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_rootPath;
    DriveTable m_drives;
};

// A message box that shows nothing: Yes to a question, OK to a notice. It keeps what it was
// asked so that a benchmark can tell that nothing went wrong.
class AnsweringMessageBox final : public MessageBox {
public:
    Answer show(const QString& prompt, Buttons buttons, Icon icon, const QString& title = QString()) override;
    std::vector<QString> prompts;
};

// The real platform over a temporary drive C, settings in a temporary folder.
class BenchPlatform {
public:
    BenchPlatform();
    // Drive C on a folder another process made.
    explicit BenchPlatform(const QString& existingRoot);
    Platform platform() { return Platform{drive.drives(), files, settings, pictures, messages, program}; }
    // Writes a setting the next Form_Load reads.
    bool storeSetting(const QString& key, const QString& value);

    BenchDrive drive;
    QTemporaryDir settingsDir;
    HostFileSystem files;
    IniSettingsFile settings;
    HostPictureLoader pictures;
    AnsweringMessageBox messages;
    Program program;
};

class Report;

// Starts the real main window on `folder` of drive C as the program does, selects every entry,
// picks `method` without questions (the prefix box empty) and clicks Rename; returns the time
// from the click until the final count and the refreshed list are painted. Anything else than
// `count` entries listed and renamed without a box marks the report failed. `atClick` runs just
// before the click.
double clickRename(BenchPlatform& env, Report& report, const Platform& platform, const QString& folder, Method method,
                   int count, const std::function<void()>& atClick = {});

// Renames each pair (old and new name) in `folder` of drive C through the file layer's batch, as
// the window's batch hands them over, and ends the batch; returns how many renames failed. With
// `listed`, the batch takes the names of a listing of the folder, as the file list hands them over.
int renameThroughBatch(FileSystem& files, const QString& folder,
                       const std::vector<std::pair<QString, QString>>& renames, bool listed = false);

// Processes events until the window is exposed (and so painted); false after the time-out.
bool waitExposed(QWidget* window, int timeoutMs = 10000);
// Processes the events that are pending now, repaints included.
void settle();

// Kibibytes from /proc/self/status: VmHWM (peak resident) and VmRSS; -1 when unreadable.
long peakResidentKiB();
long residentKiB();

using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point start);
double timeMs(const std::function<void()>& work);

double median(std::vector<double> values);

// Keeps the compiler from dropping work whose result nobody reads.
template<typename T> inline void keep(const T& value)
{
    asm volatile("" : : "r"(&value) : "memory");
}

// The table a benchmark prints, and one "RESULT|..." line per case for scripts/bench.
class Report {
public:
    explicit Report(QString benchmark);
    // A time case: the per-run figures of the program and of the baseline of the same runs;
    // the verdict compares the median of the per-run ratios with `targetRatio` (0: none).
    void addTimes(const QString& name, const std::vector<double>& programMs, const std::vector<double>& baselineMs,
                  double targetRatio);
    // A time case with a limit in milliseconds on the program's median; the baseline is shown
    // beside it for scale.
    void addTimesWithin(const QString& name, const std::vector<double>& programMs,
                        const std::vector<double>& baselineMs, double targetMs);
    // A memory case: peak resident sizes in KiB; the verdict compares the median difference with
    // `targetDifferenceBytes` (0: none).
    void addMemory(const QString& name, const std::vector<double>& programKiB, const std::vector<double>& baselineKiB,
                   double targetDifferenceBytes);
    // A case of unitless ratios, one a run (the program's over another's); the verdict compares
    // their median with `targetRatio`.
    void addRatio(const QString& name, const std::vector<double>& ratios, double targetRatio);
    void note(const QString& line);
    // Prints the table; returns the exit code: 1 when a case was marked failed.
    int print() const;
    void fail(const QString& why);

private:
    struct Row {
        QString name, program, baseline, comparison, target, verdict, detail;
    };
    QString m_benchmark;
    std::vector<Row> m_rows;
    std::vector<QString> m_notes;
    std::vector<QString> m_failures;
};

} // namespace bench
