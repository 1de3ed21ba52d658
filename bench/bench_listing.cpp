// SPDX-License-Identifier: GPL-3.0-or-later

// Listing: the real file list pointed at a large folder, until its entries are read and ordered,
// against a bare scan of an identical folder: readdir, the same case-insensitive match and the
// same natural order (the C locale's code-point order, which the plain scan writes out). Two bare scans: one in plain
// C++ on the host's bytes (ASCII case folding, which is exact for these names), and one that calls the program's own
// FilePattern and naturalCompareFolded, so the gap between the two shows what the string work itself costs.
#include "BenchSupport.h"

#include "FileListBox.h"
#include "FilePattern.h"
#include "NaturalOrder.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <optional>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString pattern = QStringLiteral("*.mp3");

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int sign(long value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

std::string foldAscii(const char* name)
{
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

// "*" and "?" with backtracking to the last star, as a file list pattern matches.
bool wildcard(const std::string& pattern, const std::string& name)
{
    std::size_t p = 0, n = 0, starN = 0;
    std::size_t starP = std::string::npos;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Digit runs by value, other characters by code, then fewer leading zeros, then the plain text.
int naturalFolded(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    int zerosTie = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t zerosA = i, zerosB = j;
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            const std::size_t digitsA = i, digitsB = j;
            while (i < a.size() && isDigit(a[i]))
                ++i;
            while (j < b.size() && isDigit(b[j]))
                ++j;
            if (i - digitsA != j - digitsB)
                return sign(long(i - digitsA) - long(j - digitsB));
            for (std::size_t k = 0; k < i - digitsA; ++k) {
                if (a[digitsA + k] != b[digitsB + k])
                    return (unsigned char)a[digitsA + k] < (unsigned char)b[digitsB + k] ? -1 : 1;
            }
            if (zerosTie == 0)
                zerosTie = sign(long(digitsA - zerosA) - long(digitsB - zerosB));
            continue;
        }
        if (a[i] != b[j])
            return (unsigned char)a[i] < (unsigned char)b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    if (zerosTie != 0)
        return zerosTie;
    return sign(a.compare(b));
}

bool isRegularFile(int folder, const dirent* entry)
{
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat info;
    return ::fstatat(folder, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

bool isDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The regular files of `folder` that `keyOf` keeps (it gives the name and its sort key, or
// nothing), in the order `order` gives their keys, ties by the name itself.
template<typename Text, typename KeyOf, typename Order>
std::vector<Text> scanFolder(const QByteArray& folder, KeyOf keyOf, Order order)
{
    std::vector<std::pair<Text, Text>> keyed; // key, name
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir)) {
        if (isDotEntry(entry->d_name) || !isRegularFile(::dirfd(dir), entry))
            continue;
        if (std::optional<std::pair<Text, Text>> kept = keyOf(entry->d_name))
            keyed.push_back(std::move(*kept));
    }
    ::closedir(dir);
    std::sort(keyed.begin(), keyed.end(), [&order](const auto& a, const auto& b) {
        const int byKey = order(a.first, b.first);
        return byKey != 0 ? byKey < 0 : a.second < b.second;
    });
    std::vector<Text> names;
    names.reserve(keyed.size());
    for (auto& [key, name] : keyed)
        names.push_back(std::move(name));
    return names;
}

std::vector<std::string> plainScan(const QByteArray& folder)
{
    const std::string folded = foldAscii(pattern.toLatin1().constData());
    return scanFolder<std::string>(
        folder,
        [&folded](const char* raw) -> std::optional<std::pair<std::string, std::string>> {
            std::string name = foldAscii(raw);
            if (!wildcard(folded, name))
                return std::nullopt;
            return std::pair{std::move(name), std::string(raw)};
        },
        naturalFolded);
}

std::vector<QString> coreScan(const QByteArray& folder)
{
    const FilePattern filePattern(pattern);
    static const NaturalOrder codePoints("C");
    return scanFolder<QString>(
        folder,
        [&filePattern](const char* raw) -> std::optional<std::pair<QString, QString>> {
            QString name = QFile::decodeName(raw);
            QString folded = name.toCaseFolded();
            if (!filePattern.matchesFolded(folded))
                return std::nullopt;
            return std::pair{std::move(folded), std::move(name)};
        },
        [](const QString& a, const QString& b) { return codePoints.compare(a, b); });
}

std::vector<QString> entriesOf(const FileListBox& list)
{
    std::vector<QString> names;
    names.reserve(std::size_t(list.count()));
    for (int i = 0; i < list.count(); ++i)
        names.push_back(list.entry(i));
    return names;
}

} // namespace

int main(int argc, char* argv[])
{
    // The baselines order as the C locale does, and so must the list they are measured against.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    bench::isolateHome();
    QApplication app(argc, argv);
    bench::Report report(QStringLiteral("bench_listing"));

    const int count = bench::files(100'000);
    bench::BenchPlatform env;
    const std::vector<QString> names = bench::mixedNames(count);
    // Two copies for the list, read in turn: the list does not read a folder again that it knows
    // unchanged, and each timed run must read.
    if (!bench::makeFolder(env.drive.host(QStringLiteral("program")), names) ||
        !bench::makeFolder(env.drive.host(QStringLiteral("program2")), names) ||
        !bench::makeFolder(env.drive.host(QStringLiteral("bare")), names))
        return 2;
    const QByteArray bare = QFile::encodeName(env.drive.host(QStringLiteral("bare")));

    FileListBox list(env.files);
    ignoreFailure(list.setPattern(pattern)); // no folder yet: lists nothing, and nothing can fail
    const QString folder = bench::BenchDrive::drivePath(QStringLiteral("program"));
    const QString other = bench::BenchDrive::drivePath(QStringLiteral("program2"));

    // The lists must agree, or the figures compare different work.
    if (const Result<> listed = list.setPath(folder); !listed)
        report.fail(QStringLiteral("listing failed: ") + listed.error().description);
    const std::vector<QString> program = entriesOf(list);
    const std::vector<std::string> plain = plainScan(bare);
    std::vector<QString> plainNames;
    for (const std::string& name : plain)
        plainNames.push_back(QString::fromStdString(name));
    if (int(program.size()) != (count + 1) / 2)
        report.fail(QStringLiteral("the file list holds %1 entries, not %2").arg(program.size()).arg((count + 1) / 2));
    if (program != plainNames)
        report.fail(QStringLiteral("the plain scan lists other names or another order than the file list"));
    if (program != coreScan(bare))
        report.fail(QStringLiteral("the scan with the core functions disagrees with the file list"));

    std::vector<double> programMs, plainMs, coreMs;
    for (int run = 0; run < bench::runs(); ++run) {
        // Alternate who goes first, so neither always finds the caches the other left.
        const auto timeProgram = [&] {
            const QString& next = list.path() == folder ? other : folder;
            programMs.push_back(bench::timeMs([&] {
                ignoreFailure(list.setPath(next)); // only the time counts here; the listing was checked above
                bench::keep(list.entry(0).size());
            }));
            bench::keep(list.count());
        };
        const auto timeBare = [&] {
            plainMs.push_back(bench::timeMs([&] { bench::keep(plainScan(bare).size()); }));
            coreMs.push_back(bench::timeMs([&] { bench::keep(coreScan(bare).size()); }));
        };
        if (run % 2 == 0) {
            timeProgram();
            timeBare();
        } else {
            timeBare();
            timeProgram();
        }
    }

    const QString name = QStringLiteral("listing %1, %3 match %2").arg(count).arg(pattern).arg(program.size());
    report.addTimes(name + QStringLiteral(" vs plain C++"), programMs, plainMs, 1.5);
    report.addTimes(name + QStringLiteral(" vs core match+order"), programMs, coreMs, 1.5);
    report.note(QStringLiteral("program: FileListBox::setPath (HostFileSystem, hidden list); baselines on an "
                               "identical folder: readdir + d_type + match + natural sort"));
    return report.print();
}
