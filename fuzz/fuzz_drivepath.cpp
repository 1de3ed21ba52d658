// SPDX-License-Identifier: GPL-3.0-or-later

// Drive-letter paths and their mapping onto host folders: parsing is stable and never climbs
// above a root, a mapped path stays inside its drive's folder, and mapping back gives the path.

#include "FuzzInput.h"

#include "DrivePath.h"
#include "DriveTable.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
// Drive D is a folder of its own; E lies inside it, given with a trailing separator; F is a
// volume that is not mounted, so what lies below its mount point belongs to D.
struct Fixture {
    QString root = QDir::tempPath() + QStringLiteral("/qvfuzz-root");
    QString nested = root + QStringLiteral("/sub");
    DriveTable table{{{u'C', QStringLiteral("/"), QString(), true},
                      {u'D', root, QStringLiteral("fuzz"), true},
                      {u'E', nested + u'/', QString(), true},
                      {u'F', root + QStringLiteral("/offline"), QString(), false}}};
};

const Fixture* fixture = nullptr;

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QByteArray shownPath(const DrivePath& path)
{
    QByteArray out = QByteArray(1, char(path.drive.unicode())) + ":";
    for (const QString& part : path.parts)
        out += " " + shown(part);
    return out;
}

// The names of a host path: "." and empty names between separators left out.
QStringList hostNames(const QString& hostPath)
{
    QStringList names = hostPath.split(u'/', Qt::SkipEmptyParts);
    names.removeAll(QStringLiteral("."));
    return names;
}

// A name the host can hold as it is and give back unchanged.
bool isCarried(const QString& part)
{
    return !part.contains(QChar(0)) && !part.contains(QChar(QChar::ReplacementCharacter)) &&
           QFile::decodeName(QFile::encodeName(part)) == part;
}

void checkParsed(const QString& text, const DrivePath& path)
{
    const QByteArray where = shown(text);
    QV_FUZZ_CHECK(path.drive >= u'A' && path.drive <= u'Z', "text %s", where.constData());
    QV_FUZZ_CHECK(driveLetterOf(text) == path.drive, "text %s", where.constData());
    for (const QString& part : path.parts) {
        QV_FUZZ_CHECK(!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..") &&
                          !part.contains(u'\\') && !part.contains(u'/'),
                      "text %s gives %s", where.constData(), shownPath(path).constData());
    }
    const QString written = path.text();
    QV_FUZZ_CHECK(written.endsWith(u'\\') == path.parts.isEmpty(), "text %s", where.constData());
    QV_FUZZ_CHECK(parseDrivePath(written) == path, "text %s writes %s", where.constData(), shown(written).constData());

    // Either separator, runs of them and the letter's case make no difference.
    QString slashes = text;
    slashes.replace(u'\\', u'/');
    QV_FUZZ_CHECK(parseDrivePath(slashes) == path, "text %s", where.constData());
    QString doubled = text.left(2);
    for (const QChar c : QStringView(text).sliced(2))
        doubled += isSeparator(c) ? QString(2, c) : QString(c);
    QV_FUZZ_CHECK(parseDrivePath(doubled) == path, "text %s", where.constData());
    QString otherCase = text;
    otherCase[0] = otherCase[0].isUpper() ? otherCase[0].toLower() : otherCase[0].toUpper();
    QV_FUZZ_CHECK(parseDrivePath(otherCase) == path, "text %s", where.constData());

    // ".." takes off the last name, at the root it stays there; "." stays where it is.
    DrivePath parent = path;
    if (!parent.parts.isEmpty())
        parent.parts.removeLast();
    QV_FUZZ_CHECK(parseDrivePath(text + QStringLiteral("\\..")) == parent, "text %s", where.constData());
    QV_FUZZ_CHECK(parseDrivePath(text + QStringLiteral("/.")) == path, "text %s", where.constData());
    QV_FUZZ_CHECK(parseDrivePath(text.left(3) + QStringLiteral("..\\..\\") + text.sliced(3)) == path, "text %s",
                  where.constData());
}

void checkAppended(const QString& text, const DrivePath& path, const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'\\') ||
        name.contains(u'/'))
        return;
    DrivePath child = path;
    child.parts.append(name);
    QV_FUZZ_CHECK(parseDrivePath(text + u'\\' + name) == child, "text %s name %s", shown(text).constData(),
                  shown(name).constData());
}

// Whether `path` lies in `folder` or is that folder, by names.
bool liesIn(const QString& path, const QString& folder)
{
    const QStringList names = hostNames(path);
    const QStringList folderNames = hostNames(folder);
    return names.size() >= folderNames.size() && names.mid(0, folderNames.size()) == folderNames;
}

void checkMapped(const DrivePath& path)
{
    const DriveTable& table = fixture->table;
    const QByteArray where = shownPath(path);
    const auto mapped = table.toHost(path);
    // A NUL, or text the host's encoding cannot carry (half a surrogate pair), would name
    // another file than the one formed: refused as a bad name.
    const bool unwritable = std::any_of(path.parts.begin(), path.parts.end(), [](const QString& part) {
        return part.contains(QChar(0)) || QFile::decodeName(QFile::encodeName(part)) != part;
    });
    if (unwritable) {
        QV_FUZZ_CHECK(!mapped && mapped.error().number == ErrorNumber::BadFileName, "path %s", where.constData());
        return;
    }
    const Drive* drive = table.find(path.drive);
    if (!drive || !drive->mounted) {
        QV_FUZZ_CHECK(!mapped && mapped.error().number == ErrorNumber::DeviceUnavailable, "path %s", where.constData());
        return;
    }
    QV_FUZZ_CHECK(mapped.ok(), "path %s", where.constData());
    const QByteArray host = *mapped;

    // Inside the drive's folder, one host name per part, none of them "." or "..".
    QByteArray root = QFile::encodeName(drive->hostRoot);
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    QV_FUZZ_CHECK(host.startsWith(root) && (root == "/" || host.size() == root.size() || host[root.size()] == '/'),
                  "path %s maps to %s", where.constData(), host.constData());
    const QList<QByteArray> hostParts = host.split('/');
    QV_FUZZ_CHECK(hostParts.front().isEmpty(), "path %s maps to %s", where.constData(), host.constData());
    for (qsizetype i = 1; i < hostParts.size(); ++i) {
        const QByteArray& name = hostParts[i];
        QV_FUZZ_CHECK((!name.isEmpty() || host == "/") && name != "." && name != "..", "path %s maps to %s",
                      where.constData(), host.constData());
    }
    QV_FUZZ_CHECK(hostNames(QFile::decodeName(host)).size() ==
                      hostNames(QFile::decodeName(root)).size() + path.parts.size(),
                  "path %s maps to %s", where.constData(), host.constData());

    // Back again: the drive that holds the folder most closely, and the same folder on the host.
    const QString hostText = QFile::decodeName(host);
    const std::optional<DrivePath> back = table.fromHost(hostText);
    if (back)
        QV_FUZZ_CHECK(table.toHost(*back) == mapped, "path %s maps to %s and back to %s", where.constData(),
                      host.constData(), shownPath(*back).constData());
    // A name the host cannot give back unchanged must not come back as some other name.
    if (!std::all_of(path.parts.begin(), path.parts.end(), isCarried)) {
        QV_FUZZ_CHECK(!back, "path %s maps to %s", where.constData(), host.constData());
        return;
    }
    QV_FUZZ_CHECK(back.has_value(), "path %s maps to %s", where.constData(), host.constData());
    const bool deeper = (path.drive == u'C' && liesIn(hostText, fixture->root)) ||
                        (path.drive == u'D' && liesIn(hostText, fixture->nested));
    if (!deeper)
        QV_FUZZ_CHECK(*back == path, "path %s maps to %s and back to %s", where.constData(), host.constData(),
                      shownPath(*back).constData());
}

// Any host path: what comes back as a drive path maps onto the same host names.
void checkFromHost(const QString& hostPath)
{
    const DriveTable& table = fixture->table;
    const std::optional<DrivePath> path = table.fromHost(hostPath);
    if (!path)
        return;
    const QByteArray where = shown(hostPath);
    QV_FUZZ_CHECK(hostPath.startsWith(u'/') && !hostNames(hostPath).contains(QStringLiteral("..")), "host %s",
                  where.constData());
    for (const QString& part : path->parts)
        QV_FUZZ_CHECK(isCarried(part) && !part.contains(u'\\') && part != QLatin1String(".") &&
                          part != QLatin1String(".."),
                      "host %s gives %s", where.constData(), shownPath(*path).constData());
    const auto mapped = table.toHost(*path);
    QV_FUZZ_CHECK(mapped.ok(), "host %s gives %s", where.constData(), shownPath(*path).constData());
    QV_FUZZ_CHECK(hostNames(QFile::decodeName(*mapped)) == hostNames(hostPath), "host %s gives %s", where.constData(),
                  shownPath(*path).constData());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const Fixture instance;
    // Drives are ready only when their folders exist.
    if (!QDir().mkpath(instance.nested)) {
        std::fprintf(stderr, "Cannot make %s\n", qPrintable(instance.nested));
        std::abort();
    }
    fixture = &instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput input(data, size);
    const QString text = input.field(0);
    const QString name = input.field(1);

    const std::optional<DrivePath> path = parseDrivePath(text);
    const bool isPath = text.size() >= 3 && isAsciiLetter(text[0]) && text[1] == u':' && isSeparator(text[2]);
    QV_FUZZ_CHECK(path.has_value() == isPath, "text %s", shown(text).constData());
    using Mapped = Result<QByteArray>;
    const Mapped expected = path ? fixture->table.toHost(*path) : Mapped(FileError::of(ErrorNumber::BadFileName));
    QV_FUZZ_CHECK(fixture->table.toHost(text) == expected, "text %s", shown(text).constData());
    if (path) {
        checkParsed(text, *path);
        checkAppended(text, *path, name);
        // The same names on every drive of the table, and on one it does not know.
        for (const char16_t letter : {u'C', u'D', u'E', u'F', u'Q'})
            checkMapped(DrivePath{QChar(letter), path->parts});
    }
    checkFromHost(text);
    checkFromHost(name);
    return 0;
}
