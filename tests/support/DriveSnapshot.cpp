// SPDX-License-Identifier: GPL-3.0-or-later

#include "DriveSnapshot.h"

#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Called only for entries that lstat saw as regular files. O_NOFOLLOW makes the open fail if a
// link has taken the file's place since. A file that cannot be opened gets a fixed text as its
// content, so it still has an entry to compare.
QByteArray readAll(const QByteArray& path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return QByteArrayLiteral("<unreadable>");
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        content.append(buffer, got);
    }
    ::close(fd);
    return content;
}

// Adds one folder's entries to the snapshot and calls itself for each subfolder. `hostFolder` is
// the path to open, `relative` the same place below the root, empty on the first call; so the keys
// read "Work", then "Work/a.mp3", with no leading slash. A folder that cannot be opened adds
// nothing below it, but its own entry is already there from the caller.
void walk(const QByteArray& hostFolder, const QByteArray& relative, DriveSnapshot& snapshot)
{
    DIR* dir = ::opendir(hostFolder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray host = hostFolder + '/' + name;
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        struct stat info;
        // lstat looks at the link and not at its target, so a link to a folder becomes a Link
        // entry and is never walked into; a link back to a parent cannot make the walk endless. An
        // entry that is gone by now is left out.
        if (::lstat(host.constData(), &info) != 0)
            continue;
        DriveSnapshot::Entry item;
        // 07777 keeps the set-id and sticky bits besides the nine permission bits, and drops the
        // file type, which `kind` holds.
        item.mode = info.st_mode & 07777;
        if (S_ISREG(info.st_mode)) {
            item.kind = DriveSnapshot::Kind::File;
            item.content = readAll(host);
        } else if (S_ISDIR(info.st_mode)) {
            item.kind = DriveSnapshot::Kind::Folder;
        } else if (S_ISLNK(info.st_mode)) {
            item.kind = DriveSnapshot::Kind::Link;
            char target[4096];
            const ssize_t length = ::readlink(host.constData(), target, sizeof target);
            // readlink ends its result with no zero byte, so the length has to be given. Its -1 on
            // failure becomes 0, which makes the target empty.
            item.content = QByteArray(target, int(std::max<ssize_t>(length, 0)));
        } else {
            item.kind = DriveSnapshot::Kind::Other;
        }
        snapshot.entries[path] = item;
        if (item.kind == DriveSnapshot::Kind::Folder)
            walk(host, path, snapshot);
    }
    ::closedir(dir);
}

QString describe(const DriveSnapshot::Entry& entry)
{
    switch (entry.kind) {
    case DriveSnapshot::Kind::File:
        // Only the start of the content goes into the message, to keep it short; the comparison
        // itself is made on all the bytes. The mode is written in octal, as in chmod.
        return QStringLiteral("file \"%1\" mode %2").arg(readableBytes(entry.content.left(60))).arg(entry.mode, 0, 8);
    case DriveSnapshot::Kind::Folder:
        return QStringLiteral("folder");
    case DriveSnapshot::Kind::Link:
        return QStringLiteral("link to ") + readableBytes(entry.content);
    case DriveSnapshot::Kind::Other:
        return QStringLiteral("other");
    }
    return QString();
}
} // namespace

// The root is passed with an empty relative path, so it gets no entry and two roots in different
// places can compare equal.
DriveSnapshot DriveSnapshot::of(const QString& hostRoot)
{
    DriveSnapshot snapshot;
    walk(QFile::encodeName(hostRoot), QByteArray(), snapshot);
    return snapshot;
}

QList<QByteArray> DriveSnapshot::fileContents() const
{
    QList<QByteArray> contents;
    for (const auto& [path, entry] : entries) {
        if (entry.kind == Kind::File)
            contents.append(entry.content);
    }
    // The map hands the contents out in path order, which a rename changes: "a" renamed to "z"
    // moves its content to the end. Sorting by content makes the lists from before and after a
    // rename comparable. Equal contents stay in the list as often as they occur.
    std::sort(contents.begin(), contents.end());
    return contents;
}

DriveSnapshot DriveSnapshot::outside(const QByteArray& folder) const
{
    DriveSnapshot rest;
    // Everything lies inside the root, so nothing is outside it.
    if (folder.isEmpty())
        return rest;
    // The slash keeps neighbours with the same beginning apart: for "Work", "Work/a.mp3" is
    // dropped, while "Work2/a.mp3" stays. The entry "Work" itself stays too, so a change to the
    // folder's own entry is still seen.
    const QByteArray below = folder + '/';
    for (const auto& [path, entry] : entries) {
        if (!path.startsWith(below))
            rest.entries[path] = entry;
    }
    return rest;
}

// The first pass goes through this snapshot and finds what is gone or changed, the second finds
// what only `other` has. A renamed file therefore gives two lines, one for each path. The caller's
// snapshot is the "before/expected" side, `other` the "after/actual" one.
QString DriveSnapshot::difference(const DriveSnapshot& other) const
{
    QStringList lines;
    for (const auto& [path, entry] : entries) {
        const auto found = other.entries.find(path);
        if (found == other.entries.end())
            lines << QStringLiteral("  only before/expected: %1 (%2)").arg(readableBytes(path), describe(entry));
        else if (!(found->second == entry))
            lines << QStringLiteral("  changed: %1 (%2 -> %3)")
                         .arg(readableBytes(path), describe(entry), describe(found->second));
    }
    for (const auto& [path, entry] : other.entries) {
        if (!entries.count(path))
            lines << QStringLiteral("  only after/actual: %1 (%2)").arg(readableBytes(path), describe(entry));
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {
// Empties a folder but leaves the folder itself to the caller, which removes it after the
// recursion, since rmdir takes only an empty folder.
void removeBelow(const QByteArray& hostFolder)
{
    DIR* dir = ::opendir(hostFolder.constData());
    if (!dir)
        return;
    // The names are collected before anything is deleted, because readdir need not give a complete
    // list while the folder changes under it. It also keeps just one folder open at a time during
    // the recursion.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    ::chmod(hostFolder.constData(), 0700);
    for (const QByteArray& name : names) {
        const QByteArray host = hostFolder + '/' + name;
        struct stat info;
        if (::lstat(host.constData(), &info) != 0)
            continue;
        // The type comes from lstat, so a link to a folder is unlinked and its target left alone.
        // A real folder gets its owner's permissions back first; without them the recursive call
        // might not be able to list it.
        if (S_ISDIR(info.st_mode)) {
            ::chmod(host.constData(), 0700);
            removeBelow(host);
            ::rmdir(host.constData());
        } else {
            ::unlink(host.constData());
        }
    }
}
} // namespace

void removeAllBelow(const QString& hostFolder)
{
    removeBelow(QFile::encodeName(hostFolder));
}

QString readableBytes(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        // A plain char may be signed: without the cast, the byte 0xE9 would be negative and come
        // out as \xffffffe9.
        const auto u = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so that a name holding the four characters \x41 does
        // not look like an escaped byte. It comes out as \x5cx41.
        if (u >= 0x20 && u < 0x7f && u != '\\')
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return text;
}

QString readableName(const QString& name)
{
    QString text;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f && u != '\\')
            text += c;
        else
            text += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
    }
    return text;
}
