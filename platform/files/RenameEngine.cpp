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

bool failedWith(const Result<RenameLadder::Way>& result, int number)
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
    const int newPlace = !m_indexed ? -1 : newKey == oldKey ? m_index.find(oldKey) : m_index.find(newKey);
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

    const bool takenHere = m_index.count(newPlace) > (source.inFolder && newKey == oldKey ? 1 : 0);
    if (m_indexed && takenHere &&
        (source.inFolder || !reachesThisFolder(from) || m_index.takenBesides(newKey, &oldKey)))
        return FileError::of(ErrorNumber::FileAlreadyExists);

    // Asked only off the common way, where a rename is taken as it stands.
    const auto caseOnly = [&] { return source.inFolder && from.name != to.name && oldKey == newKey; };
    bool checkSpelling = false;
    if (m_ignoresCase && caseOnly()) {
        if (Result<> done = throughTransit(source, target, to, to.name); !done)
            return explained(done.error(), source, false);
        checkSpelling = true;
    } else {
        const Result<RenameLadder::Way> moved = m_ladder.move(source.at(), target.at());
        if (failedWith(moved, ErrorNumber::FileAlreadyExists) && caseOnly()) {
            // On a volume that ignores case the new spelling reaches the old entry itself, and a
            // plain rename of one inode onto itself is taken as done and changes nothing.
            m_ignoresCase = m_indexed;
            if (Result<> done = throughTransit(source, target, to, to.name); !done)
                return explained(done.error(), source, false);
            checkSpelling = true;
        } else if (failedWith(moved, ErrorNumber::FileAlreadyExists)) {
            // The new path may be the old entry written another way (a link to the folder), or
            // another file whose inode number the volume repeats: the two-step way tells, and
            // puts the file back where it was when the name belongs to another.
            struct stat there;
            if ((!looked && !lookAtOld()) ||
                ::fstatat(target.dir, target.name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
                !sameFile(there, old))
                return moved.error();
            if (Result<> done = throughTransit(source, target, from, from.name); !done)
                return explained(done.error(), source, false);
        } else if (!moved) {
            return explained(moved.error(), source, true);
        } else {
            checkSpelling = *moved != RenameLadder::Way::Atomic && caseOnly();
        }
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
// new name; no step replaces anything. When the second step fails the file goes back to its old
// name; when even that fails it stays under the transit name, listed by the same filter, and the
// next read of the folder finishes the change.
Result<> RenameEngine::throughTransit(const Side& fromSide, const Side& toSide, const EntryPath& home,
                                      const QString& carried)
{
    const bool homeHere = home.folder == m_folder;
    Side held{};
    Result<RenameLadder::Way> first = FileError::of(ErrorNumber::FileAlreadyExists);
    for (int attempt = 0; attempt < transitAttempts && failedWith(first, ErrorNumber::FileAlreadyExists); ++attempt) {
        const QString name = transitName(carried, attempt);
        if (homeHere && m_indexed && m_index.count(name) > 0)
            continue;
        QByteArray bytes;
        if (!encodeCarried(name, bytes))
            return FileError::of(ErrorNumber::BadFileName);
        held = sibling(home, bytes);
        first = m_ladder.move(fromSide.at(), held.at());
    }
    if (!first) {
        // Every transit name taken is no fault of the name the user asked for.
        if (first.error().number == ErrorNumber::FileAlreadyExists)
            return FileError::of(ErrorNumber::PathFileAccess);
        return explained(first.error(), fromSide, true);
    }
    const Result<RenameLadder::Way> second = m_ladder.move(held.at(), toSide.at());
    if (second)
        return {};
    if (!m_ladder.move(held.at(), fromSide.at()))
        return FileError::of(ErrorNumber::PathFileAccess); // not "not found": the file is under the transit name
    return second.error();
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
