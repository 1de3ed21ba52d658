// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostFileSystem.h"

#include "DrivePath.h"
#include "DriveTable.h"
#include "EntryName.h"
#include "HostErrors.h"
#include "HostNames.h"
#include "Text.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Result<> fail(int number)
{
    return FileError::of(number);
}

bool failedWith(const Result<>& result, int number)
{
    return !result && result.error().number == number;
}

// The entry name as written: what follows the last separator. Parsing resolves "." and ".."
// and drops a trailing separator, so "C:\Music\" or "C:\Music\.." would otherwise quietly name
// a folder instead of the empty or dotted name the caller gave.
QStringView writtenName(const QString& path)
{
    qsizetype i = path.size();
    while (i > 0 && !isPathSeparator(path.at(i - 1)))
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
Result<EntryPath> mapEntry(const DriveTable& drives, const QString& text, int badName, QChar sameDriveAs = QChar(),
                           bool checkReady = true)
{
    std::optional<DrivePath> parsed = parseDrivePath(text);
    if (!parsed)
        return FileError::of(ErrorNumber::BadFileName);
    if (!sameDriveAs.isNull() && parsed->drive != sameDriveAs)
        return FileError::of(ErrorNumber::DifferentDrive);
    const QStringView name = writtenName(text);
    if (name.isEmpty() || isDotName(name) || parsed->isRoot())
        return FileError::of(badName);
    Result<QByteArray> host = drives.toHost(*parsed, checkReady && sameDriveAs.isNull());
    if (!host)
        return host.error();
    return EntryPath{std::move(*parsed), *std::move(host)};
}

QByteArray parentOf(const QByteArray& host)
{
    const qsizetype slash = host.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : host.left(slash);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray nameOf(const QByteArray& host)
{
    return host.mid(host.lastIndexOf('/') + 1);
}

// Whether two host paths reach the one folder entry: a folder reached through a link, or the
// identical path written another way. Two hard links of one file are two entries, and the new one
// is taken.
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
    return nameOf(oldHost) == nameOf(newHost);
}

// One entry of a folder: the folder held open with the name alone, or AT_FDCWD with a full path.
struct At {
    int dir;
    const char* name;
};

// Rename that never replaces. renameat2 with RENAME_NOREPLACE first; file systems without the flag
// (NFS, FUSE ones) answer EINVAL, and there a hard link to the new name followed by unlinking the
// old one is just as atomic about not replacing, since link() fails when the name exists.
// FUSE drivers of FAT and exFAT, sshfs and most network and cloud mounts also have no hard links
// and refuse link() (EPERM, EOPNOTSUPP, ENOSYS). No atomic way is left there, so the new name is
// looked at with lstat and the rename follows at once: a file another program creates between
// those two calls is the one thing that can still be replaced, and only on such volumes.
Result<> renameNoReplace(At from, At to)
{
    if (::renameat2(from.dir, from.name, to.dir, to.name, RENAME_NOREPLACE) == 0)
        return {};
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return fail(hostErrorNumber(error, entryChangeErrors));

    if (::linkat(from.dir, from.name, to.dir, to.name, 0) == 0) {
        if (::unlinkat(from.dir, from.name, 0) != 0) {
            const int unlinkError = errno;
            ::unlinkat(to.dir, to.name, 0); // leave things as they were
            return fail(hostErrorNumber(unlinkError, entryChangeErrors));
        }
        return {};
    }
    const int linkError = errno;
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOSYS)
        return fail(hostErrorNumber(linkError, entryChangeErrors));

    struct stat taken;
    if (::fstatat(to.dir, to.name, &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return fail(ErrorNumber::FileAlreadyExists);
    if (errno != ENOENT)
        return fail(hostErrorNumber(errno, entryChangeErrors));
    if (::renameat(from.dir, from.name, to.dir, to.name) != 0)
        return fail(hostErrorNumber(errno, entryChangeErrors));
    return {};
}

// A folder to work in: held open (`dir`, names alone) or by its host path (AT_FDCWD, full paths).
struct Folder {
    int dir = AT_FDCWD;
    QByteArray prefix; // the folder's host path and "/" when `dir` is AT_FDCWD, else empty

    QByteArray path(const QByteArray& name) const { return prefix + name; }
    int open() const
    {
        if (dir != AT_FDCWD)
            return ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return ::open(prefix.isEmpty() ? "." : prefix.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
};

// Calls `seen` with each raw name of the folder but "." and ".."; false when it cannot be read.
template<typename Seen> bool forEachName(const Folder& folder, Seen seen)
{
    const int fd = folder.open();
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        const char* raw = entry->d_name;
        if (isDotEntry(raw))
            continue;
        if (!seen(entry))
            break;
    }
    ::closedir(dir);
    return ok;
}

// Whether the folder holds an entry spelled exactly so, byte for byte, as its own listing shows it.
bool holdsExactly(const Folder& folder, const QByteArray& name)
{
    bool found = false;
    forEachName(folder, [&](const struct dirent* entry) {
        found = name == entry->d_name;
        return !found;
    });
    return found;
}

// A change of letter case alone, where the host says the new name is taken. On a volume that
// ignores case the new spelling reaches the old entry itself (a FUSE driver may even give the two
// spellings different inode numbers), and then the folder holds no entry spelled exactly like the
// new name. A plain rename is no good there: the kernel takes a rename whose two names reach one
// inode as done and changes nothing. So the file goes through a free temporary name of the same
// folder, no-replace at both steps, back to its old name if the second step fails; and the folder
// must show the new spelling at the end, or it is a failure, never a quiet success.
Result<> renameCaseOnly(const Folder& folder, const QByteArray& oldName, const QByteArray& newName)
{
    if (holdsExactly(folder, newName))
        return fail(ErrorNumber::FileAlreadyExists); // another entry, on a volume that tells case apart
    const QByteArray oldPath = folder.path(oldName);
    const QByteArray newPath = folder.path(newName);
    QByteArray temporary;
    Result<> moved = fail(ErrorNumber::FileAlreadyExists);
    for (int attempt = 0; attempt < 16 && failedWith(moved, ErrorNumber::FileAlreadyExists); ++attempt) {
        temporary = folder.path(".qv-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(attempt) + ".tmp");
        moved = renameNoReplace({folder.dir, oldPath.constData()}, {folder.dir, temporary.constData()});
    }
    if (!moved)
        return moved;
    moved = renameNoReplace({folder.dir, temporary.constData()}, {folder.dir, newPath.constData()});
    if (!moved) {
        // Back to where it was; if even that fails, the error of the step that mattered is the one told.
        ignoreFailure(renameNoReplace({folder.dir, temporary.constData()}, {folder.dir, oldPath.constData()}));
        return moved;
    }
    if (!holdsExactly(folder, newName))
        return fail(ErrorNumber::PathFileAccess);
    return {};
}

// The names of a folder by letter case folded, counted: what a batch asks whether a new name is
// taken in another case. Made once per batch from one read of the folder and kept current with
// the batch's own renames. Each name is kept as a 64-bit hash of its folded form, folded without
// an allocation for plain ASCII names: two different names with one hash would only make a free
// name look taken, never a taken one free.
class CaseIndex {
public:
    using Key = size_t;

    static Key keyOf(QStringView name)
    {
        char16_t folded[256];
        const qsizetype size = name.size();
        if (size <= qsizetype(std::size(folded))) {
            qsizetype i = 0;
            for (; i < size; ++i) {
                const char16_t c = name[i].unicode();
                if (c >= 0x80)
                    break;
                folded[i] = foldAscii(c);
            }
            if (i == size)
                return qHash(QStringView(folded, size), 0);
        }
        return qHash(name.toString().toCaseFolded(), 0);
    }

    // The key of a host name as the folder holds it; none for a name the drive-letter form cannot
    // carry, which is no spelling of any name a rename gives.
    static std::optional<Key> keyOfHost(const char* bytes)
    {
        char16_t folded[256];
        qsizetype size = 0;
        for (; bytes[size] != '\0'; ++size) {
            const unsigned char c = static_cast<unsigned char>(bytes[size]);
            if (c >= 0x80 || c == '\\' || size == qsizetype(std::size(folded)))
                break;
            folded[size] = foldAscii(char16_t(c));
        }
        if (bytes[size] == '\0')
            return qHash(QStringView(folded, size), 0);
        QString name;
        if (!decodeCarried(bytes, std::strlen(bytes), name))
            return std::nullopt;
        return keyOf(name);
    }

    bool build(const Folder& folder)
    {
        m_counts.clear();
        return forEachName(folder, [&](const struct dirent* entry) {
            if (const std::optional<Key> key = keyOfHost(entry->d_name))
                add(*key);
            return true;
        });
    }

    void add(Key key) { ++m_counts[key]; }
    void remove(Key key)
    {
        const auto found = m_counts.find(key);
        if (found != m_counts.end() && --found.value() <= 0)
            m_counts.erase(found);
    }
    // Whether an entry other than the old file (whose key is given) holds the new name in any case.
    bool takenBesides(Key newKey, Key oldKey) const { return m_counts.value(newKey) > (newKey == oldKey ? 1 : 0); }

private:
    QHash<Key, int> m_counts;
};

Folder hostFolder(const QByteArray& hostPath)
{
    return Folder{AT_FDCWD, hostPath.endsWith('/') ? hostPath : hostPath + '/'};
}

// Whether another entry of the folder than `oldName` (when the old file is in it) holds `newName`
// in another letter case; read from the folder itself. A folder that cannot be read leaves the
// question to the host.
bool takenInOtherCase(const Folder& folder, const QString& newName, const QString* oldName)
{
    const QString folded = caseFolded(newName);
    const QByteArray exactNew = QFile::encodeName(newName);
    const QByteArray exactOld = oldName ? QFile::encodeName(*oldName) : QByteArray();
    bool taken = false;
    forEachName(folder, [&](const struct dirent* entry) {
        const char* raw = entry->d_name;
        if (raw == exactNew || (oldName && raw == exactOld))
            return true; // the exact name is the host's to judge; the old entry is the file itself
        QString name;
        taken = decodeCarried(raw, std::strlen(raw), name) && caseFolded(name) == folded;
        return !taken;
    });
    return taken;
}

} // namespace

HostFileSystem::HostFileSystem(const DriveTable& drives)
    : m_drives(drives)
    , m_reader(drives)
{
}

Result<> HostFileSystem::rename(const QString& oldPath, const QString& newPath)
{
    // The drive's root is looked at only when the host refuses: a batch renames thousands of
    // files, and a drive whose medium went away fails the calls below anyway.
    const Result<EntryPath> oldMapped = mapEntry(m_drives, oldPath, ErrorNumber::FileNotFound, QChar(), false);
    if (!oldMapped)
        return oldMapped.error();
    const EntryPath& from = *oldMapped;
    // Checked before anything is looked at or renamed: no FAT, exFAT, NTFS or SMB volume can hold
    // such a name, and the program never makes one.
    if (hasRefusedCharacter(writtenName(newPath)))
        return fail(ErrorNumber::BadFileName);
    const Result<EntryPath> newMapped = mapEntry(m_drives, newPath, ErrorNumber::BadFileName, from.path.drive);
    if (!newMapped)
        return newMapped.error();
    const EntryPath& to = *newMapped;

    const auto notReady = [&] {
        const Drive* drive = m_drives.find(from.path.drive);
        return !drive || !m_drives.isReady(*drive);
    };

    // lstat: a link is renamed as itself, not the file it leads to.
    struct stat oldInfo;
    if (::lstat(from.host.constData(), &oldInfo) != 0) {
        const int lookError = errno;
        return fail(notReady() ? ErrorNumber::DeviceUnavailable : hostErrorNumber(lookError, oldPathErrors));
    }
    if (S_ISDIR(oldInfo.st_mode))
        return fail(ErrorNumber::FileNotFound);

    const QString& oldName = from.path.parts.last();
    const QString& newName = to.path.parts.last();
    const bool inPlace = from.path.parent() == to.path.parent(); // both on one drive, checked above
    const Folder target = hostFolder(parentOf(to.host));
    if (!(inPlace && oldName == newName) && takenInOtherCase(target, newName, inPlace ? &oldName : nullptr))
        return fail(ErrorNumber::FileAlreadyExists);

    // The common case costs the one call; only a taken name asks whether it is the old entry.
    Result<> renamed = renameNoReplace({AT_FDCWD, from.host.constData()}, {AT_FDCWD, to.host.constData()});
    if (failedWith(renamed, ErrorNumber::FileAlreadyExists) && inPlace && differsInCaseOnly(oldName, newName)) {
        renamed = renameCaseOnly(target, nameOf(from.host), nameOf(to.host));
    } else if (failedWith(renamed, ErrorNumber::FileAlreadyExists) && sameEntry(from.host, oldInfo, to.host)) {
        // The new path is the old entry itself written another way, so nothing can be replaced.
        if (::rename(from.host.constData(), to.host.constData()) != 0)
            return fail(hostErrorNumber(errno, entryChangeErrors));
        return {};
    }
    if (!renamed) {
        if (notReady())
            return fail(ErrorNumber::DeviceUnavailable);
        // ENOENT means either end is missing: the old file may have gone since it was looked at.
        struct stat again;
        if (failedWith(renamed, ErrorNumber::PathNotFound) && ::lstat(from.host.constData(), &again) != 0)
            return fail(ErrorNumber::FileNotFound);
        return renamed;
    }
    return {};
}

namespace {
// The renames of one batch: the folder opened once, each pair renamed relative to it with plain
// names, so the batch neither maps two drive-letter paths per file nor follows the folder's path
// if another program swaps the folder for another one meanwhile. A name that holds a separator,
// and every failure, take the full-path way, which tells the cause as a single rename does.
//
// Before each rename the old name is looked at (fstatat, relative to the folder): the program
// never renames a folder, and the folder as read when the batch began cannot tell, since another
// program may put a folder under a listed file's name at any time. Trusting that reading would
// spare one cheap call per entry but leave the whole batch as the window; the look leaves only the
// moment between the two calls.
class HostRenameBatch final : public RenameBatch {
public:
    HostRenameBatch(FileSystem& files, const DriveTable& drives, const QString& folderPath)
        : m_files(files)
        , m_folderText(folderPath + QLatin1Char('\\'))
    {
        Result<QByteArray> host = drives.toHost(folderPath);
        if (!host)
            return;
        m_host = *std::move(host);
        m_fd = ::open(m_host.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        // Still the folder the path names now: it was not swapped while it was being opened.
        struct stat byPath;
        if (::fstat(m_fd, &m_identity) != 0 || ::stat(m_host.constData(), &byPath) != 0 ||
            !sameFile(m_identity, byPath) || !m_index.build(Folder{m_fd, QByteArray()})) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HostRenameBatch() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    Result<> rename(const QString& oldName, const QString& newName) override
    {
        const bool oldPlain = isPlainEntryName(oldName);
        const bool newPlain = isPlainEntryName(newName);
        QByteArray oldBytes, newBytes;
        if (m_fd < 0 || !oldPlain || !newPlain || !encodeCarried(oldName, oldBytes) ||
            !encodeCarried(newName, newBytes))
            return byPath(oldName, newName, oldPlain, newPlain);
        if (hasRefusedCharacter(newName))
            return FileError::of(ErrorNumber::BadFileName);

        struct stat info;
        if (::fstatat(m_fd, oldBytes.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode))
            return afterFailure(oldName, newName); // gone or a folder: the full-path way says which
        if (oldName == newName)
            return {};
        const CaseIndex::Key oldKey = CaseIndex::keyOf(oldName);
        const CaseIndex::Key newKey = CaseIndex::keyOf(newName);
        if (m_index.takenBesides(newKey, oldKey))
            return FileError::of(ErrorNumber::FileAlreadyExists);

        Result<> renamed = renameNoReplace({m_fd, oldBytes.constData()}, {m_fd, newBytes.constData()});
        if (failedWith(renamed, ErrorNumber::FileAlreadyExists) && differsInCaseOnly(oldName, newName))
            renamed = renameCaseOnly(Folder{m_fd, QByteArray()}, oldBytes, newBytes);
        if (!renamed)
            return afterFailure(oldName, newName);
        m_index.remove(oldKey);
        m_index.add(newKey);
        return {};
    }

private:
    Result<> afterFailure(const QString& oldName, const QString& newName)
    {
        // Never on to a folder that now stands at the path in place of this one.
        struct stat now;
        if (::stat(m_host.constData(), &now) != 0 || !sameFile(now, m_identity))
            return FileError::of(ErrorNumber::PathNotFound);
        return byPath(oldName, newName, true, true);
    }

    Result<> byPath(const QString& oldName, const QString& newName, bool oldPlain, bool newPlain)
    {
        Result<> renamed = m_files.rename(m_folderText + oldName, m_folderText + newName);
        if (renamed && m_fd >= 0) {
            if (oldPlain)
                m_index.remove(CaseIndex::keyOf(oldName));
            if (newPlain)
                m_index.add(CaseIndex::keyOf(newName));
        }
        return renamed;
    }

    FileSystem& m_files;
    QString m_folderText; // the folder's drive-letter path and a backslash
    QByteArray m_host;
    int m_fd = -1;
    struct stat m_identity {};
    CaseIndex m_index;
};
} // namespace

std::unique_ptr<RenameBatch> HostFileSystem::beginBatch(const QString& folderPath)
{
    return std::make_unique<HostRenameBatch>(*this, m_drives, folderPath);
}

Result<> HostFileSystem::remove(const QString& path)
{
    const Result<EntryPath> mapped = mapEntry(m_drives, path, ErrorNumber::FileNotFound);
    if (!mapped)
        return mapped.error();
    const QByteArray& host = mapped->host;

    struct stat info;
    if (::lstat(host.constData(), &info) != 0)
        return fail(hostErrorNumber(errno, oldPathErrors));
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
        return fail(error == ENOENT ? ErrorNumber::FileNotFound : hostErrorNumber(error, entryChangeErrors));
    }
    return {};
}

Result<FolderListing> HostFileSystem::listFiles(const QString& folderPath)
{
    return m_reader.files(folderPath);
}

Result<FolderListing> HostFileSystem::listFolders(const QString& folderPath)
{
    return m_reader.folders(folderPath);
}

Result<> HostFileSystem::checkFolder(const QString& folderPath)
{
    return m_reader.check(folderPath);
}
