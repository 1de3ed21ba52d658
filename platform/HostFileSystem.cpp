#include "HostFileSystem.h"

#include "DrivePath.h"
#include "DriveTable.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Failure fail(int number)
{
    return FileError::of(number);
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// The entry name as written: what follows the last separator. Parsing resolves "." and ".."
// and drops a trailing separator, so "C:\Music\" or "C:\Music\.." would otherwise quietly name
// a folder instead of the empty or dotted name the caller gave.
QStringView writtenName(const QString& path)
{
    qsizetype i = path.size();
    while (i > 0 && !isSeparator(path.at(i - 1)))
        --i;
    return QStringView(path).mid(i);
}

bool isDotName(QStringView name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

// A drive-letter path of an entry (not a root) mapped onto the host.
struct EntryPath {
    DrivePath path;
    QByteArray host;
};

// Errors of naming an entry: `badName` for an empty or dotted last name (53 for an old path,
// which would name a folder, 52 for a new one). With `sameDriveAs`, a path on another drive is
// 74, and the drive, already found ready, is not looked at again.
std::variant<EntryPath, FileError> mapEntry(const DriveTable& drives, const QString& text, int badName,
                                            QChar sameDriveAs = QChar(), bool checkReady = true)
{
    std::optional<DrivePath> parsed = parseDrivePath(text);
    if (!parsed)
        return FileError::of(ErrorNumber::BadFileName);
    if (!sameDriveAs.isNull() && parsed->drive != sameDriveAs)
        return FileError::of(ErrorNumber::DifferentDrive);
    const QStringView name = writtenName(text);
    if (name.isEmpty() || isDotName(name) || parsed->parts.isEmpty())
        return FileError::of(badName);
    auto host = drives.toHost(*parsed, checkReady && sameDriveAs.isNull());
    if (auto* error = std::get_if<FileError>(&host))
        return *error;
    return EntryPath{std::move(*parsed), std::get<QByteArray>(std::move(host))};
}

QByteArray parentOf(const QByteArray& host)
{
    const qsizetype slash = host.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : host.left(slash);
}

// What the host's refusal of a change of a folder's entries means to the program.
int entryChangeError(int error)
{
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR: // the new name is taken by a folder
        return ErrorNumber::FileAlreadyExists;
    case ENOENT:
    case ENOTDIR:
        return ErrorNumber::PathNotFound;
    case EACCES:
    case EPERM:
        return ErrorNumber::PermissionDenied;
    case EXDEV:
        return ErrorNumber::DifferentDrive;
    case ENAMETOOLONG:
    case EINVAL:
        return ErrorNumber::BadFileName;
    default: // EROFS, EBUSY, ETXTBSY, EIO, ENOSPC, ...
        return ErrorNumber::PathFileAccess;
    }
}

// The failure of looking at the old path of a rename or delete.
int oldPathError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ErrorNumber::FileNotFound;
    case EACCES:
        return ErrorNumber::PermissionDenied;
    case ENAMETOOLONG:
        return ErrorNumber::BadFileName;
    default:
        return ErrorNumber::PathFileAccess;
    }
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether two host paths reach the one folder entry: a name that differs in letter case alone on
// a volume that ignores case, a folder reached through a link, or the identical path. Two hard
// links of one file are two entries, and the new one is taken.
bool sameEntry(const QByteArray& oldHost, const struct stat& oldInfo, const QByteArray& newHost)
{
    struct stat newInfo;
    if (::lstat(newHost.constData(), &newInfo) != 0 || !sameFile(oldInfo, newInfo))
        return false;
    if (oldInfo.st_nlink <= 1)
        return true;
    struct stat oldParent, newParent;
    if (::stat(parentOf(oldHost).constData(), &oldParent) != 0 ||
        ::stat(parentOf(newHost).constData(), &newParent) != 0 || !sameFile(oldParent, newParent))
        return false;
    const auto nameOf = [](const QByteArray& host) { return host.mid(host.lastIndexOf('/') + 1); };
    return nameOf(oldHost) == nameOf(newHost);
}

// Rename that never replaces: renameat2 with RENAME_NOREPLACE. File systems without that flag
// (NFS, some FUSE ones) answer EINVAL; there a hard link to the new name followed by unlinking
// the old one is just as atomic about not replacing, since link() fails when the name exists.
// A check followed by a plain rename would let a file created in between be overwritten.
int renameNoReplace(const char* oldHost, const char* newHost)
{
    if (::renameat2(AT_FDCWD, oldHost, AT_FDCWD, newHost, RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return entryChangeError(error);

    if (::link(oldHost, newHost) != 0) {
        // EPERM from link() is mostly a file system without hard links: no atomic way is left.
        const int linkError = errno;
        return linkError == EPERM ? ErrorNumber::PathFileAccess : entryChangeError(linkError);
    }
    if (::unlink(oldHost) != 0) {
        const int unlinkError = errno;
        ::unlink(newHost); // leave things as they were
        return entryChangeError(unlinkError);
    }
    return 0;
}

} // namespace

HostFileSystem::HostFileSystem(const DriveTable& drives)
    : m_drives(drives)
    , m_reader(drives)
{
}

Failure HostFileSystem::rename(const QString& oldPath, const QString& newPath)
{
    // The drive's root is looked at only when the host refuses: a batch renames thousands of
    // files, and a drive whose medium went away fails the calls below anyway.
    auto oldMapped = mapEntry(m_drives, oldPath, ErrorNumber::FileNotFound, QChar(), false);
    if (auto* error = std::get_if<FileError>(&oldMapped))
        return *error;
    const EntryPath& from = std::get<EntryPath>(oldMapped);
    auto newMapped = mapEntry(m_drives, newPath, ErrorNumber::BadFileName, from.path.drive);
    if (auto* error = std::get_if<FileError>(&newMapped))
        return *error;
    const EntryPath& to = std::get<EntryPath>(newMapped);

    const auto notReady = [&] {
        const Drive* drive = m_drives.find(from.path.drive);
        return !drive || !m_drives.isReady(*drive);
    };

    // lstat: a link is renamed as itself, not the file it leads to.
    struct stat oldInfo;
    if (::lstat(from.host.constData(), &oldInfo) != 0) {
        const int lookError = errno;
        return fail(notReady() ? ErrorNumber::DeviceUnavailable : oldPathError(lookError));
    }
    if (S_ISDIR(oldInfo.st_mode))
        return fail(ErrorNumber::FileNotFound);

    // The common case costs the one call; only a taken name asks whether it is the old entry.
    int error = renameNoReplace(from.host.constData(), to.host.constData());
    if (error == ErrorNumber::FileAlreadyExists && sameEntry(from.host, oldInfo, to.host)) {
        // The new name is the old entry itself (another letter case on a volume that ignores
        // case, or the identical path), so nothing can be replaced.
        if (::rename(from.host.constData(), to.host.constData()) != 0)
            return fail(entryChangeError(errno));
        return std::nullopt;
    }
    if (error) {
        if (notReady())
            return fail(ErrorNumber::DeviceUnavailable);
        // ENOENT means either end is missing: the old file may have gone since it was looked at.
        struct stat again;
        if (error == ErrorNumber::PathNotFound && ::lstat(from.host.constData(), &again) != 0)
            return fail(ErrorNumber::FileNotFound);
        return fail(error);
    }
    return std::nullopt;
}

Failure HostFileSystem::remove(const QString& path)
{
    auto mapped = mapEntry(m_drives, path, ErrorNumber::FileNotFound);
    if (auto* error = std::get_if<FileError>(&mapped))
        return *error;
    const QByteArray& host = std::get<EntryPath>(mapped).host;

    struct stat info;
    if (::lstat(host.constData(), &info) != 0)
        return fail(oldPathError(errno));
    if (S_ISDIR(info.st_mode))
        return fail(ErrorNumber::FileNotFound);

    // A file nobody may write is what a read-only attribute means; root passes access(), so the
    // mode bits decide as well. A link's own mode says nothing, and access() would follow it.
    if (!S_ISLNK(info.st_mode)) {
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return fail(ErrorNumber::PathFileAccess);
        if (::access(host.constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
            return fail(ErrorNumber::PathFileAccess);
    }

    if (::unlink(host.constData()) != 0) {
        const int error = errno;
        return fail(error == ENOENT ? ErrorNumber::FileNotFound : entryChangeError(error));
    }
    return std::nullopt;
}

FolderListing HostFileSystem::listFiles(const QString& folderPath)
{
    return m_reader.files(folderPath);
}

FolderListing HostFileSystem::listFolders(const QString& folderPath)
{
    return m_reader.folders(folderPath);
}

Failure HostFileSystem::checkFolder(const QString& folderPath)
{
    return m_reader.check(folderPath);
}
