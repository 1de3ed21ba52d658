// SPDX-License-Identifier: GPL-3.0-or-later

#include "RenameEngine.h"

#include "DriveTable.h"
#include "EntryName.h"
#include "FileSystem.h"
#include "FolderScan.h"
#include "HostErrors.h"
#include "HostNames.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

template<typename T> bool failedWith(const Result<T>& result, int number)
{
    return !result && result.error().number == number;
}

bool isEmptyFile(At at)
{
    struct stat info;
    return ::fstatat(at.dir, at.name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

// As much of `size` bytes as the file still holds from where it is read; -1 on an error.
ssize_t readUpTo(int fd, char* buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

// Whether two regular files hold the same bytes, both with a second name (a file with two names,
// as a link leaves it). Their inode numbers prove nothing: FUSE and 9p volumes repeat them.
bool sameContent(At a, At b)
{
    const int first = ::openat(a.dir, a.name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int second = first < 0 ? -1 : ::openat(b.dir, b.name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool same = false;
    struct stat one, other;
    if (second >= 0 && ::fstat(first, &one) == 0 && ::fstat(second, &other) == 0 && S_ISREG(one.st_mode) &&
        S_ISREG(other.st_mode) && one.st_size == other.st_size && one.st_nlink >= 2 && other.st_nlink >= 2) {
        std::vector<char> left(1 << 16), right(1 << 16);
        for (;;) {
            const ssize_t n = readUpTo(first, left.data(), left.size());
            same = n >= 0 && readUpTo(second, right.data(), right.size()) == n &&
                   std::memcmp(left.data(), right.data(), std::size_t(n)) == 0;
            if (!same || n == 0)
                break;
        }
    }
    if (second >= 0)
        ::close(second);
    if (first >= 0)
        ::close(first);
    return same;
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

QByteArray parentOf(const QByteArray& host)
{
    const qsizetype slash = host.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : host.left(slash);
}

QByteArray nameOf(const QByteArray& host)
{
    return host.mid(host.lastIndexOf('/') + 1);
}
} // namespace

QByteArray EntryPath::hostPath() const
{
    return hostFolder.endsWith('/') ? hostFolder + hostName : hostFolder + '/' + hostName;
}

Result<EntryPath> EntryPath::parse(const DriveTable& drives, const QString& text, int badName, QChar sameDriveAs,
                                   bool checkReady)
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
    const QString last = parsed->parts.last();
    return EntryPath{parsed->parent(), last, parentOf(*host), nameOf(*host)};
}

RenameEngine::RenameEngine(const DriveTable& drives, DrivePath folder, QByteArray hostFolder, Opening)
    : m_drives(drives)
    , m_folder(std::move(folder))
    , m_host(std::move(hostFolder))
{
    m_fd = ::open(m_host.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder one may write in but not list can still be renamed in; only the index is missing.
    if (m_fd < 0 && errno == EACCES)
        m_fd = ::open(m_host.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0) {
        // Still the folder the path names now: it was not swapped while it was being opened.
        struct stat byPath;
        if (::fstat(m_fd, &m_identity) != 0 || ::stat(m_host.constData(), &byPath) != 0 ||
            !sameFile(m_identity, byPath)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
}

RenameEngine::RenameEngine(const DriveTable& drives, DrivePath folder, QByteArray hostFolder,
                           std::initializer_list<const NameList*> justRead)
    : RenameEngine(drives, std::move(folder), std::move(hostFolder), Opening{})
{
    if (justRead.size() == 0)
        indexByReading();
    else
        indexFrom(justRead);
}

RenameEngine::RenameEngine(const DriveTable& drives, DrivePath folder, QByteArray hostFolder, const HeldNames& held)
    : RenameEngine(drives, std::move(folder), std::move(hostFolder), Opening{})
{
    // Asked once the folder is open: the names are vouched for the very folder renamed in, the
    // files among them as regular files (a listing with links carries no watch).
    if (held.files && held.watch && held.watch->unchanged()) {
        const std::size_t names = std::size_t(held.files->size() + (held.others ? held.others->size() : 0));
        m_index.reserve(names + std::size_t(held.files->size())); // and a new name for each file
        m_index.add(*held.files, true);
        if (held.others)
            m_index.add(*held.others, false);
        m_indexed = true;
    } else {
        indexByReading();
    }
}

void RenameEngine::indexFrom(std::initializer_list<const NameList*> lists)
{
    for (const NameList* names : lists) {
        if (names)
            m_index.add(*names);
    }
    m_indexed = true;
}

void RenameEngine::indexByReading()
{
    if (m_fd < 0)
        return;
    m_indexed = scanFolder(m_fd, [this](const struct dirent& entry) {
        m_index.addHost(entry.d_name, std::strlen(entry.d_name));
        return true;
    });
    if (!m_indexed)
        m_index.clear();
}

RenameEngine::~RenameEngine()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

EntryPath RenameEngine::entry(const QString& name, const QByteArray& hostName) const
{
    return EntryPath{m_folder, name, m_host, hostName};
}

RenameEngine::Side RenameEngine::sideOf(const EntryPath& entry) const
{
    const bool here = entry.folder == m_folder;
    if (here && m_fd >= 0)
        return Side{m_fd, entry.hostName, true};
    return Side{AT_FDCWD, entry.hostPath(), here};
}

RenameEngine::Side RenameEngine::sibling(const EntryPath& of, const QByteArray& hostName) const
{
    return sideOf(EntryPath{of.folder, QString(), of.hostFolder, hostName});
}

// A folder reached by another path (a link to this one) holds the same entries; asked only when
// the answer can do no harm: it lets a rename go on to the host, which refuses a taken name.
bool RenameEngine::reachesThisFolder(const EntryPath& entry) const
{
    struct stat there;
    return m_fd >= 0 && ::stat(entry.hostFolder.constData(), &there) == 0 && sameFile(there, m_identity);
}

bool RenameEngine::driveNotReady() const
{
    const Drive* drive = m_drives.find(m_folder.drive);
    return !drive || !m_drives.isReady(*drive);
}

// 0 while the path still leads to the folder held open; else what that means to the user.
int RenameEngine::folderGone() const
{
    if (m_fd < 0)
        return 0;
    struct stat now;
    if (::stat(m_host.constData(), &now) != 0)
        return hostErrorNumber(errno, folderErrors) == ErrorNumber::DeviceUnavailable ? ErrorNumber::DeviceUnavailable
                                                                                      : ErrorNumber::PathNotFound;
    return sameFile(now, m_identity) ? 0 : ErrorNumber::PathNotFound;
}

// What a failure is to the user. A drive whose medium went or whose driver died is the drive, not
// a path. A folder that is no longer the one the path names is never followed. A missing entry at
// either end of a host rename is told apart by looking at the old one.
FileError RenameEngine::explained(const FileError& error, const Side& from, bool direct) const
{
    if (error.number == ErrorNumber::DeviceUnavailable || driveNotReady())
        return FileError::of(ErrorNumber::DeviceUnavailable);
    if (const int gone = folderGone())
        return FileError::of(gone);
    if (direct && error.number == ErrorNumber::PathNotFound) {
        struct stat again;
        if (::fstatat(from.dir, from.name.constData(), &again, AT_SYMLINK_NOFOLLOW) != 0)
            return FileError::of(ErrorNumber::FileNotFound);
    }
    return error;
}

Result<> RenameEngine::rename(const EntryPath& from, const EntryPath& to)
{
    // Before anything is looked at or renamed: no FAT, exFAT, NTFS or SMB volume can hold such a
    // character, so the program never adds one; names that already hold one stay usable.
    if (addsRefusedCharacter(from.name, to.name))
        return FileError::of(ErrorNumber::BadFileName);
    // A file under a transit name is on its way to the name it carries, which the next read of the
    // folder finishes: renamed as a user's file, its name would no longer be known as the program's.
    if (transitTarget(from.name))
        return FileError::of(ErrorNumber::PathFileAccess);

    const Side source = sideOf(from);
    const Side target = sideOf(to);
    // Each name folded once, from its host bytes, for every look-up below.
    const CaseIndex::Key oldKey(from.name, from.hostName);
    const CaseIndex::Key newKey(to.name, to.hostName);
    // Both places read at once, rather than one after the other: memory is most of a look-up.
    m_index.prefetch(newKey);
    m_index.prefetch(oldKey);
    // A name that only files of the listing hold, while its watch vouched for it as the batch
    // began, is renamed without a look first, which costs a tenth of the rename; should another
    // program have taken the file away meanwhile, the host's refusal says so. Any other name is
    // looked at: the program never renames a folder, and a name nobody listed may be one.
    const int oldPlace = source.inFolder && m_indexed ? m_index.find(oldKey) : -1;
    const bool sameKey = newKey == oldKey;
    const int newPlace = !m_indexed ? -1 : source.inFolder && sameKey ? oldPlace : m_index.find(newKey);
    const bool listedFile = m_index.onlyFiles(oldPlace);
    // lstat: a link is renamed as itself, not the file it leads to.
    struct stat old {};
    bool looked = false;
    const auto lookAtOld = [&] {
        looked = ::fstatat(source.dir, source.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        return looked;
    };
    if (!listedFile) {
        if (!lookAtOld()) {
            const int error = errno;
            return explained(FileError::of(hostErrorNumber(error, oldPathErrors)), source, false);
        }
        if (S_ISDIR(old.st_mode))
            return FileError::of(ErrorNumber::FileNotFound);
    }
    if (source.inFolder && from.hostName == to.hostName)
        return {}; // the identical path: nothing to change

    const int holders = m_index.count(newPlace); // none where nothing is indexed
    if (holders > (source.inFolder && sameKey ? 1 : 0) &&
        (source.inFolder || !reachesThisFolder(from) || holders > (sameKey ? 1 : 0)))
        return FileError::of(ErrorNumber::FileAlreadyExists);

    // Asked only off the common way, where a rename is taken as it stands.
    const auto caseOnly = [&] { return source.inFolder && from.name != to.name && sameKey; };
    bool checkSpelling = false;
    std::optional<Result<>> moved;
    if (!m_ignoresCase || !caseOnly())
        moved = m_ladder.atomic(source.at(), target.at());
    if (moved && failedWith(*moved, ErrorNumber::FileAlreadyExists) && caseOnly()) {
        // On a volume that ignores case the new spelling reaches the old entry itself, and a
        // plain rename of one inode onto itself is taken as done and changes nothing.
        m_ignoresCase = m_indexed;
        moved.reset();
    } else if (moved && failedWith(*moved, ErrorNumber::FileAlreadyExists)) {
        // The new path may be the old entry written another way (a link to the folder), or
        // another file whose inode number the volume repeats: the two-step way tells, and
        // puts the file back where it was when the name belongs to another.
        struct stat there;
        if ((!looked && !lookAtOld()) ||
            ::fstatat(target.dir, target.name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(there, old))
            return moved->error();
        if (Result<> done = throughTransit(source, target, from, from.name); !done)
            return explained(done.error(), source, false);
    } else if (moved && !*moved) {
        return explained(moved->error(), source, true);
    }
    if (!moved) {
        // No atomic way, or a change of case the volume cannot make in one step: the rename is
        // journaled through a transit name, which a crash leaves for the next read to finish.
        checkSpelling = caseOnly();
        if (Result<> done = throughTransit(source, target, to, to.name, checkSpelling && m_ignoresCase); !done)
            return explained(done.error(), source, false);
    }

    if (checkSpelling)
        m_spellings.insert(to.hostName);
    const bool isFile = listedFile || (looked && S_ISREG(old.st_mode));
    if (source.inFolder) {
        m_spellings.remove(from.hostName);
        m_index.remove(oldPlace, isFile);
    }
    if (m_indexed)
        m_index.add(newKey, newPlace, isFile);
    return {};
}

// The two-step way: the file goes to a free transit name in the folder of `home` that carries
// `carried` (where the file is to end up, should the change be cut off halfway), then on to its
// new name; no step replaces anything. A name too long to carry goes into a transit folder of that
// form instead, under the name it carries. When the second step fails the file goes back to its
// old name; when even that fails, or what the volume did cannot be known, it stays where it is,
// listed by the same filter, and the next read of the folder finishes the change.
Result<> RenameEngine::throughTransit(const Side& fromSide, const Side& toSide, const EntryPath& home,
                                      const QString& carried, bool caseAlone)
{
    const bool homeHere = home.folder == m_folder;
    const bool inFolder = !transitNameFits(carried);
    Side held{};
    Side folder{};
    Result<> first = FileError::of(ErrorNumber::FileAlreadyExists);
    for (int attempt = 0; attempt < transitAttempts && failedWith(first, ErrorNumber::FileAlreadyExists); ++attempt) {
        const QString name = inFolder ? transitFolderName(carried, attempt) : transitName(carried, attempt);
        const bool known = homeHere && m_indexed;
        if (known && m_index.count(name) > 0)
            continue;
        QByteArray bytes;
        if (!encodeCarried(name, bytes))
            return FileError::of(ErrorNumber::BadFileName);
        const Side spot = sibling(home, bytes);
        // A plain rename would replace a name of this form that the index does not know of.
        if (struct stat taken; !known && ::fstatat(spot.dir, spot.name.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (inFolder) {
            if (::mkdirat(spot.dir, spot.name.constData(), 0700) != 0) {
                if (errno == EEXIST)
                    continue;
                return explained(FileError::of(hostErrorNumber(errno, entryChangeErrors)), fromSide, false);
            }
            folder = spot;
            held = Side{spot.dir, spot.name + '/' + home.hostName, spot.inFolder};
        } else {
            held = spot;
        }
        first = m_ladder.enter(fromSide.at(), held.at(), !caseAlone);
        if (!first && inFolder && !m_ladder.unsure())
            ::unlinkat(folder.dir, folder.name.constData(), AT_REMOVEDIR);
    }
    if (!first) {
        // Every transit name taken is no fault of the name the user asked for.
        if (first.error().number == ErrorNumber::FileAlreadyExists)
            return FileError::of(ErrorNumber::PathFileAccess);
        return explained(first.error(), fromSide, !m_ladder.unsure());
    }
    const auto leave = [&] {
        if (inFolder)
            ::unlinkat(folder.dir, folder.name.constData(), AT_REMOVEDIR);
    };
    const Result<RenameLadder::Way> second = m_ladder.settle(held.at(), toSide.at());
    if (second) {
        leave();
        return {};
    }
    if (m_ladder.unsure() || !m_ladder.settle(held.at(), fromSide.at()))
        return FileError::of(ErrorNumber::PathFileAccess); // not "not found": the file is under the transit name
    leave();
    return second.error();
}

Result<> RenameEngine::finishTransit(const QByteArray& transit, const EntryPath& target, bool targetListed)
{
    if (m_fd < 0)
        return FileError::of(ErrorNumber::PathFileAccess);
    const Side held{m_fd, transit, true};
    // Never through a link: a link under a transit name is not the program's, whatever its name.
    struct stat info;
    if (::fstatat(m_fd, transit.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return FileError::of(ErrorNumber::FileNotFound);
    // Whether the target is there comes from the read: a stat may still find it in the kernel's
    // cache under a spelling that was the file's before the cut-off rename (a volume that ignores
    // case). The steps below ask the driver themselves, and never replace.
    const Side to = sideOf(target);
    if (targetListed) {
        if (RenameLadder::isClaim(to.at()) || isEmptyFile(to.at())) {
            // The claim of a rename cut off before the file was renamed over it; cut off before
            // its mark too, it is still the empty file that the transit name beside it names: that
            // name was free when the claim was made, and only a crash comes between the two.
            if (::unlinkat(to.dir, to.name.constData(), 0) != 0)
                return FileError::of(ErrorNumber::PathFileAccess);
        } else if (sameContent(held.at(), to.at())) {
            // A rename cut off between the link and the unlink: two names of the file.
            return ::unlinkat(m_fd, transit.constData(), 0) == 0 ? Result<>()
                                                                 : FileError::of(ErrorNumber::PathFileAccess);
        } else {
            return FileError::of(ErrorNumber::FileAlreadyExists);
        }
    } else if (m_indexed && m_index.count(target.name) > 0) {
        return FileError::of(ErrorNumber::FileAlreadyExists);
    }
    const Result<RenameLadder::Way> done = m_ladder.settle(held.at(), to.at());
    if (!done)
        return done.error();
    if (m_indexed)
        m_index.add(target.name);
    return {};
}

Result<QString> RenameEngine::finishTransitFolder(const QString& name, const QByteArray& hostName,
                                                  const std::function<bool(const QString&)>& listed)
{
    if (m_fd < 0)
        return FileError::of(ErrorNumber::PathFileAccess);
    const int dir = ::openat(m_fd, hostName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return FileError::of(ErrorNumber::PathNotFound);
    std::vector<QByteArray> inside;
    const bool read = scanFolder(dir, [&inside](const struct dirent& entry) {
        inside.emplace_back(entry.d_name);
        return inside.size() < 2;
    });
    ::close(dir);
    if (!read || inside.size() > 1)
        return FileError::of(ErrorNumber::FileAlreadyExists); // not the program's: left as it is
    QString finished;
    if (inside.size() == 1) {
        if (!decodeCarried(inside[0].constData(), std::size_t(inside[0].size()), finished) ||
            !transitFolderHolds(name, finished) || !isPlainEntryName(finished))
            return FileError::of(ErrorNumber::FileAlreadyExists);
        if (Result<> done = finishTransit(hostName + '/' + inside[0], entry(finished, inside[0]), listed(finished));
            !done)
            return done.error();
    }
    ::unlinkat(m_fd, hostName.constData(), AT_REMOVEDIR); // else left empty, for the next read
    return finished;
}

void RenameEngine::forget(const QString& name)
{
    if (m_indexed)
        m_index.remove(name);
}

Result<> RenameEngine::finish()
{
    if (m_spellings.isEmpty())
        return {};
    QSet<QByteArray> missing = std::exchange(m_spellings, {});
    // One read for the whole batch: a volume that keeps the old spelling would otherwise pass
    // for one that took the new one.
    const bool read = m_fd >= 0 && scanFolder(m_fd, [&missing](const struct dirent& entry) {
                          missing.remove(QByteArray::fromRawData(entry.d_name, qsizetype(std::strlen(entry.d_name))));
                          return !missing.isEmpty();
                      });
    if (read && missing.isEmpty())
        return {};
    if (driveNotReady())
        return FileError::of(ErrorNumber::DeviceUnavailable);
    return FileError::of(ErrorNumber::PathFileAccess);
}

namespace {
// A rename given as two drive-letter paths, as a batch of one in the new path's folder; `batch`,
// when given, is the engine of a running batch, used when its folder is the new path's.
Result<> renamePaths(const DriveTable& drives, const QString& oldPath, const QString& newPath, RenameEngine* batch)
{
    // The drive's root is looked at only when the host refuses: a batch renames thousands of
    // files, and a drive whose medium went away fails the calls below anyway.
    const Result<EntryPath> from = EntryPath::parse(drives, oldPath, ErrorNumber::FileNotFound, QChar(), false);
    if (!from)
        return from.error();
    const Result<EntryPath> to = EntryPath::parse(drives, newPath, ErrorNumber::BadFileName, from->folder.drive);
    if (!to)
        return to.error();
    if (batch && to->folder == batch->folder())
        return batch->rename(*from, *to);

    RenameEngine one(drives, to->folder, to->hostFolder);
    if (Result<> renamed = one.rename(*from, *to); !renamed)
        return renamed;
    if (Result<> checked = one.finish(); !checked)
        return checked;
    if (batch && from->folder == batch->folder())
        batch->forget(from->name);
    return {};
}

// The renames of one batch: the folder opened once by its engine, each pair of plain names
// renamed relative to it, so the batch neither maps two drive-letter paths per file nor follows
// the folder's path if another program swaps the folder for another one meanwhile. A name that
// holds a separator, or one the host cannot carry, is parsed as a single rename's path is.
//
// Made on the window's thread, it renames on the batch's: it maps paths and asks whether the
// drive is ready through a drive table of its own, a copy of the window's that takes the changes
// the window's thread makes (a volume mounted or gone) before the next rename.
class FolderRenameBatch final : public RenameBatch {
public:
    FolderRenameBatch(const DriveTable& drives, const QString& folderPath, const HeldNames& held)
        : m_drives(drives.drives())
        , m_folderText(folderPath + QLatin1Char('\\'))
    {
        m_following = QObject::connect(&drives, &DriveTable::changed, [this, &drives] {
            const std::lock_guard lock(m_changesMutex);
            m_changes = drives.drives();
            m_changed.store(true, std::memory_order_release);
        });
        std::optional<DrivePath> folder = parseDrivePath(folderPath);
        if (!folder)
            return;
        Result<QByteArray> host = m_drives.toHost(*folder);
        if (!host)
            return;
        m_engine.emplace(m_drives, *std::move(folder), *std::move(host), held);
        m_from = m_to = m_engine->entry(QString(), QByteArray());
    }
    ~FolderRenameBatch() override { QObject::disconnect(m_following); }

    Result<> rename(const QString& oldName, const QString& newName) override
    {
        takeDriveChanges();
        if (m_engine && plainEntry(oldName, m_from) && plainEntry(newName, m_to))
            return m_engine->rename(m_from, m_to);
        return renamePaths(m_drives, m_folderText + oldName, m_folderText + newName, m_engine ? &*m_engine : nullptr);
    }

    Result<> finish() override
    {
        takeDriveChanges();
        return m_engine ? m_engine->finish() : Result<>();
    }

private:
    // `name` as an entry of the folder, into `entry`, which keeps the folder's part from one rename
    // to the next; false for a name that holds a separator or that the host cannot carry.
    static bool plainEntry(const QString& name, EntryPath& entry)
    {
        // Most names are plain ASCII: checked and turned into bytes in one pass.
        const qsizetype size = name.size();
        const char16_t* units = reinterpret_cast<const char16_t*>(name.constData());
        entry.hostName.resize(size);
        char* bytes = entry.hostName.data();
        qsizetype i = 0;
        for (; i < size; ++i) {
            const char16_t c = units[i];
            if (c >= 0x80 || c == u'/' || c == u'\\' || c == 0)
                break;
            bytes[i] = char(c);
        }
        const bool plain = i == size ? size > 0 && name != QLatin1String(".") && name != QLatin1String("..")
                                     : isPlainEntryName(name) && encodeCarried(name, entry.hostName);
        if (plain)
            entry.name = name;
        return plain;
    }

    void takeDriveChanges()
    {
        if (!m_changed.load(std::memory_order_acquire))
            return;
        std::vector<Drive> changes;
        {
            const std::lock_guard lock(m_changesMutex);
            changes = std::move(m_changes);
            m_changed.store(false, std::memory_order_relaxed);
        }
        m_drives.assign(std::move(changes));
    }

    DriveTable m_drives;  // the batch's own; before the engine, which holds it
    QString m_folderText; // the folder's drive-letter path and a backslash
    std::optional<RenameEngine> m_engine;
    EntryPath m_from, m_to; // the names of the rename under way
    QMetaObject::Connection m_following;
    std::mutex m_changesMutex;
    std::vector<Drive> m_changes; // the window's table as it last changed, not taken yet
    std::atomic<bool> m_changed = false;
};
} // namespace

Result<> RenameEngine::renameOne(const DriveTable& drives, const QString& oldPath, const QString& newPath)
{
    return renamePaths(drives, oldPath, newPath, nullptr);
}

std::unique_ptr<RenameBatch> RenameEngine::batchIn(const DriveTable& drives, const QString& folderPath,
                                                   const HeldNames& held)
{
    return std::make_unique<FolderRenameBatch>(drives, folderPath, held);
}
