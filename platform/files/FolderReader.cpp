// SPDX-License-Identifier: GPL-3.0-or-later

#include "FolderReader.h"

#include "DriveTable.h"
#include "EntryName.h"
#include "FolderScan.h"
#include "HostErrors.h"
#include "HostNames.h"
#include "NameOrder.h"
#include "TransitRecovery.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

// One inotify instance for every folder the lists have read: each watched folder keeps the serial
// number of the last event seen on it. Events are read when a list asks, not as they come: the
// kernel queues an event before the call that changed the folder returns, so whatever another
// program did before the question is in the queue when it is asked.
class FolderWatches : public std::enable_shared_from_this<FolderWatches> {
public:
    FolderWatches()
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    ~FolderWatches()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // A watch on the folder open as `folder`, the one about to be read; null when there is none.
    std::shared_ptr<FolderWatch> watch(int folder, const QByteArray& hostPath);

    // Whether nothing has happened on `wd` since `serial`, nor anything that may have been missed.
    bool quietSince(int wd, quint64 serial)
    {
        drain();
        const auto found = m_watched.find(wd);
        return found != m_watched.end() && found->second.lastEvent <= serial && m_overflow <= serial;
    }

    // Ends the watch on the folder open as `folder` for every holder, as a change would: none of
    // them vouches for its listing again. A batch asks before it renames there; each rename would
    // otherwise pay for the event it queues.
    void stop(int folder);

    void release(int wd)
    {
        const auto found = m_watched.find(wd);
        if (found == m_watched.end() || --found->second.users > 0)
            return;
        if (!found->second.gone)
            ::inotify_rm_watch(m_fd, wd);
        m_watched.erase(found);
    }

private:
    struct Watched {
        quint64 lastEvent = 0;
        int users = 0;
        bool gone = false; // the kernel has dropped the watch
    };

    void drain()
    {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return; // EAGAIN: nothing more queued
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                ++m_serial;
                if (event->mask & IN_Q_OVERFLOW) {
                    m_overflow = m_serial; // events were lost: every folder may have changed
                    continue;
                }
                const auto found = m_watched.find(event->wd);
                if (found == m_watched.end())
                    continue;
                found->second.lastEvent = m_serial;
                if (event->mask & IN_IGNORED)
                    found->second.gone = true;
            }
        }
    }

    int m_fd;
    quint64 m_serial = 0;
    quint64 m_overflow = 0;
    std::unordered_map<int, Watched> m_watched;
};

namespace {

constexpr uint32_t watchedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The open folder as a path that inotify takes: the watch is on the very folder open, not on
// whatever its path leads to a moment later.
QByteArray selfPath(int folder)
{
    return "/proc/self/fd/" + QByteArray::number(folder);
}

// File systems on which every change of a folder passes through this machine's kernel, so that
// inotify sees it. Network and FUSE file systems can change behind its back.
bool watchable(int folder)
{
    struct statfs info;
    if (::fstatfs(folder, &info) != 0)
        return false;
    switch (info.f_type) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case 0x2011BAB0: // exFAT
        return true;
    default:
        return false;
    }
}

} // namespace

class HostFolderWatch final : public FolderWatch {
public:
    HostFolderWatch(std::shared_ptr<FolderWatches> watches, int wd, quint64 serial, QByteArray hostPath,
                    const struct stat& folder)
        : m_watches(std::move(watches))
        , m_wd(wd)
        , m_serial(serial)
        , m_hostPath(std::move(hostPath))
        , m_folder(folder)
    {
    }
    ~HostFolderWatch() override { m_watches->release(m_wd); }

    bool unchanged() override
    {
        if (!m_watches->quietSince(m_wd, m_serial))
            return false;
        // The path may now lead to another folder (one of its parents renamed or replaced), which
        // the watch on the folder itself does not see. The folder's own mode, owner or access
        // list may have changed too (a read may now fail): the watch leaves out attribute events,
        // which would make the kernel walk every cached entry of a large folder when it is added,
        // and every such change moves the folder's ctime.
        struct stat now;
        return ::stat(m_hostPath.constData(), &now) == 0 && now.st_dev == m_folder.st_dev &&
               now.st_ino == m_folder.st_ino && now.st_mode == m_folder.st_mode && now.st_uid == m_folder.st_uid &&
               now.st_gid == m_folder.st_gid && now.st_ctim.tv_sec == m_folder.st_ctim.tv_sec &&
               now.st_ctim.tv_nsec == m_folder.st_ctim.tv_nsec;
    }

private:
    std::shared_ptr<FolderWatches> m_watches;
    int m_wd;
    quint64 m_serial;
    QByteArray m_hostPath;
    struct stat m_folder; // as it was when the watch was added, before the read
};

std::shared_ptr<FolderWatch> FolderWatches::watch(int folder, const QByteArray& hostPath)
{
    struct stat info;
    if (m_fd < 0 || !watchable(folder) || ::fstat(folder, &info) != 0)
        return nullptr;
    drain(); // a watch number the kernel dropped may be given again
    const int wd = ::inotify_add_watch(m_fd, selfPath(folder).constData(), watchedChanges);
    if (wd < 0)
        return nullptr;
    Watched& watched = m_watched[wd];
    if (watched.gone)
        watched = Watched{m_serial, 0, false};
    ++watched.users;
    return std::make_shared<HostFolderWatch>(shared_from_this(), wd, m_serial, hostPath, info);
}

void FolderWatches::stop(int folder)
{
    if (m_fd < 0)
        return;
    drain();
    // Asked again with the same mask, the kernel names the watch it holds on the folder, if any.
    const int wd = ::inotify_add_watch(m_fd, selfPath(folder).constData(), watchedChanges);
    if (wd < 0)
        return;
    ::inotify_rm_watch(m_fd, wd);
    const auto found = m_watched.find(wd);
    if (found == m_watched.end())
        return; // nobody held one: the watch was made just now to be ended
    found->second.gone = true;
    found->second.lastEvent = ++m_serial;
}

namespace {

Result<> fail(int number)
{
    return FileError::of(number);
}

// Adds a host name the drive-letter form can carry, in the bytes the host gave it: those of ASCII
// as they stand, the others once their UTF-8 is seen to come back unchanged, without the codec.
void appendCarriedName(const char* bytes, size_t length, NameList& names)
{
    switch (classifyHostBytes(bytes, length)) {
    case HostBytes::Ascii:
        names.appendBytes(QByteArrayView(bytes, qsizetype(length)));
        return;
    case HostBytes::Other:
        if (isCarriedUtf8(bytes, length))
            names.appendBytes(QByteArrayView(bytes, qsizetype(length)));
        return;
    case HostBytes::Refused:
        return;
    }
}

} // namespace

FolderReader::FolderReader(const DriveTable& drives)
    : m_drives(drives)
    , m_watches(std::make_shared<FolderWatches>())
{
}

FolderReader::~FolderReader() = default;

Result<FolderReader::Opened> FolderReader::open(const QString& folderPath) const
{
    const std::optional<DrivePath> parsed = parseDrivePath(folderPath);
    if (!parsed)
        return FileError::of(ErrorNumber::BadFileName);
    const Result<QByteArray> host = m_drives.toHost(*parsed);
    if (!host)
        return host.error();
    const int fd = ::open(host->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileError::of(hostErrorNumber(errno, folderErrors));
    return Opened{*parsed, *host, fd};
}

FolderReader::Scan FolderReader::scan(int fd)
{
    Scan scan;
    // A folder's size grows with its names: ext4 and XFS hold every name in it, with eight bytes
    // or more beside each. Room for that many at once spares a million names a copy each time
    // their buffer would grow (which would hold them twice for a moment); room never written takes
    // no memory.
    if (struct stat folder; ::fstat(fd, &folder) == 0 && folder.st_size > 0) {
        const qsizetype bytes = std::min<qsizetype>(qsizetype(folder.st_size), qsizetype(1) << 27);
        scan.pass.files.names.reserve(bytes, bytes / 12);
    }
    // The files are put in order as they are read, a run at a time on threads of their own.
    NameSorter fileOrder;
    scan.read = scanFolder(fd, [&](const struct dirent& entry) {
        const char* rawName = entry.d_name;
        // The type from the folder itself spares a stat per entry; links and file systems that do
        // not tell need one, following the link.
        bool isFile = entry.d_type == DT_REG;
        bool isFolder = entry.d_type == DT_DIR;
        if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) {
            // What a link leads to can change without any event in this folder.
            scan.linked = true;
            struct stat info;
            if (::fstatat(fd, rawName, &info, 0) != 0)
                return true; // a dangling link
            isFile = S_ISREG(info.st_mode);
            isFolder = S_ISDIR(info.st_mode);
        }
        const size_t length = std::strlen(rawName);
        if (!isFile && !isFolder) {
            appendCarriedName(rawName, length, scan.others); // not listed, but its name is taken
            return true;
        }
        appendCarriedName(rawName, length, (isFile ? scan.pass.files : scan.pass.folders).names);
        scan.inTransit =
            scan.inTransit || (std::strncmp(rawName, transitNamePrefix, sizeof transitNamePrefix - 1) == 0);
        fileOrder.read(scan.pass.files.names);
        return true;
    });
    scan.error = errno;
    if (scan.read) {
        SortedNames sorted = fileOrder.finish(scan.pass.files.names);
        scan.pass.files.order = std::move(sorted.order);
        scan.pass.files.extensions = std::move(sorted.extensions);
        scan.pass.folders.order = naturalOrder(scan.pass.folders.names);
    }
    return scan;
}

Result<FolderReader::Pass> FolderReader::read(const QString& folderPath)
{
    const Result<Opened> opened = open(folderPath);
    if (!opened)
        return opened.error();
    // Before the first entry is read: a change made while reading shows in the watch.
    std::shared_ptr<FolderWatch> watch = m_watches->watch(opened->fd, opened->host);
    Scan scanned = scan(opened->fd);
    ::close(opened->fd);
    return finish(*opened, std::move(watch), std::move(scanned));
}

Result<FolderReader::Pass> FolderReader::finish(const Opened& opened, std::shared_ptr<FolderWatch> watch, Scan scan)
{
    if (!scan.read)
        return FileError::of(scan.error == ENOTDIR || scan.error == ENOENT ? hostErrorNumber(scan.error, folderErrors)
                                                                           : ErrorNumber::PathFileAccess);
    if (scan.linked)
        watch = nullptr;
    // With the watch, the files' listing holds every other name of the folder too: a batch there
    // takes them all instead of reading the folder again.
    if (watch) {
        scan.pass.files.otherNames = scan.pass.folders.names;
        for (qsizetype i = 0; i < scan.others.size(); ++i)
            scan.pass.files.otherNames.appendBytes(scan.others.bytes(i));
    }
    if (scan.inTransit && finishTransits(m_drives, opened.folder, opened.host, scan.pass.files.names,
                                         scan.pass.folders.names, scan.others)) {
        // Names changed, came or went.
        SortedNames sorted = NameSorter().finish(scan.pass.files.names);
        scan.pass.files.order = std::move(sorted.order);
        scan.pass.files.extensions = std::move(sorted.extensions);
        scan.pass.folders.order = naturalOrder(scan.pass.folders.names);
    }
    scan.pass.files.watch = scan.pass.folders.watch = watch;
    return std::move(scan.pass);
}

void FolderReader::stopWatching(const QString& folderPath)
{
    const Result<Opened> opened = open(folderPath);
    if (!opened)
        return;
    m_watches->stop(opened->fd);
    ::close(opened->fd);
    if (m_kept && m_kept->folderPath == folderPath)
        m_kept.reset(); // its watch no longer vouches for it
}

void FolderReader::readAhead(const QString& folderPath)
{
    m_ahead.reset();
    const Result<Opened> opened = open(folderPath);
    if (!opened)
        return; // the start-up chain meets the failure itself
    std::shared_ptr<FolderWatch> watch = m_watches->watch(opened->fd, opened->host);
    if (!watch) {
        ::close(opened->fd);
        return;
    }
    std::promise<Scan> promise;
    std::future<Scan> scanned = promise.get_future();
    // Detached: a read ahead let go is not waited for, and what it read goes with the promise.
    std::thread([fd = opened->fd, promise = std::move(promise)]() mutable {
        Scan result = scan(fd);
        ::close(fd);
        promise.set_value(std::move(result));
    }).detach();
    m_ahead = Ahead{*opened, std::move(watch), std::move(scanned)};
    // The user's order, made here while the thread reads, rather than there before it sorts.
    NaturalOrder::user();
}

bool FolderReader::readAheadDone() const
{
    return m_ahead && m_ahead->scan.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::optional<Result<FolderReader::Pass>> FolderReader::takeAhead(const QString& folderPath)
{
    if (!m_ahead)
        return std::nullopt;
    const std::optional<DrivePath> asked = parseDrivePath(folderPath);
    if (!asked || *asked != m_ahead->opened.folder)
        return std::nullopt; // another folder: this one may still be asked for
    Ahead ahead = std::move(*m_ahead);
    m_ahead.reset();
    Scan scanned = ahead.scan.get();
    // A read that failed is made again, to report what fails now; one whose folder changed since,
    // or that met links, would show what may no longer be there.
    if (!scanned.read || scanned.linked || !ahead.watch->unchanged())
        return std::nullopt;
    return finish(ahead.opened, std::move(ahead.watch), std::move(scanned));
}

Result<FolderListing> FolderReader::files(const QString& folderPath)
{
    std::optional<Kept> kept = std::exchange(m_kept, std::nullopt);
    if (kept && kept->folderPath == folderPath && kept->files.watch && kept->files.watch->unchanged())
        return std::move(kept->files);
    kept.reset(); // before the new pass, so the names are not held twice
    std::optional<Result<Pass>> ahead = takeAhead(folderPath);
    Result<Pass> pass = ahead ? std::move(*ahead) : read(folderPath);
    if (!pass)
        return pass.error();
    return std::move(pass->files);
}

Result<FolderListing> FolderReader::folders(const QString& folderPath)
{
    m_kept.reset();
    std::optional<Result<Pass>> ahead = takeAhead(folderPath);
    Result<Pass> pass = ahead ? std::move(*ahead) : read(folderPath);
    if (!pass)
        return pass.error();
    // Without a watch nobody could tell that the files are still the folder's.
    if (pass->files.watch)
        m_kept = Kept{folderPath, std::move(pass->files)};
    return std::move(pass->folders);
}

Result<> FolderReader::check(const QString& folderPath)
{
    const Result<QByteArray> host = m_drives.toHost(folderPath);
    if (!host)
        return host.error();
    const QByteArray& folder = *host;
    struct stat info;
    if (::stat(folder.constData(), &info) != 0)
        return fail(hostErrorNumber(errno, folderErrors));
    if (!S_ISDIR(info.st_mode))
        return fail(ErrorNumber::PathNotFound);
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return fail(hostErrorNumber(errno, folderErrors));
    ::closedir(dir);
    return {};
}
