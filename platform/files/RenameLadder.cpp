// SPDX-License-Identifier: GPL-3.0-or-later

#include "RenameLadder.h"

#include "EntryName.h"
#include "FolderScan.h"
#include "HostErrors.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
FileError failure(int number)
{
    return FileError::of(number);
}

FileError hostFailure(int error)
{
    return FileError::of(hostErrorNumber(error, entryChangeErrors));
}

// Looks at a name: may be answered from the kernel's cache, so it decides nothing after a failed
// call. Right after a call that succeeded it tells what the volume did, unless the volume lies.
bool isGone(At at)
{
    struct stat info;
    return ::fstatat(at.dir, at.name, &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

bool isThere(At at)
{
    struct stat info;
    return ::fstatat(at.dir, at.name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the entry is in its folder, by a fresh read of the folder's entries, which the kernel
// passes on to the driver; nullopt when the folder cannot be read.
std::optional<bool> listed(At at)
{
    const char* slash = std::strrchr(at.name, '/');
    const char* name = slash ? slash + 1 : at.name;
    int folder = at.dir;
    if (slash) {
        const QByteArray head = slash == at.name ? QByteArray("/") : QByteArray(at.name, slash - at.name);
        folder = ::openat(at.dir, head.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return std::nullopt;
    }
    bool found = false;
    const bool read = scanFolder(folder, [&](const struct dirent& entry) {
        found = std::strcmp(entry.d_name, name) == 0;
        return !found;
    });
    if (slash)
        ::close(folder);
    return read ? std::optional<bool>(found) : std::nullopt;
}

// What a fresh read of both names tells: each of them there or not; nullopt when either read fails.
struct Seen {
    bool from;
    bool to;
};

std::optional<Seen> freshLook(At from, At to)
{
    const std::optional<bool> fromListed = listed(from);
    const std::optional<bool> toListed = fromListed ? listed(to) : std::nullopt;
    if (!toListed)
        return std::nullopt;
    return Seen{*fromListed, *toListed};
}
} // namespace

bool RenameLadder::statClaim(At at, bool fresh, struct statx& info)
{
    // Fresh: the attributes asked of the driver, not taken from the cache (FUSE and NFS honour it).
    const int flags = AT_SYMLINK_NOFOLLOW | (fresh ? AT_STATX_FORCE_SYNC : 0);
    return ::statx(at.dir, at.name, flags, STATX_TYPE | STATX_SIZE | STATX_MTIME, &info) == 0;
}

bool RenameLadder::isClaim(const struct statx& info)
{
    return S_ISREG(info.stx_mode) && info.stx_size == 0 && info.stx_mtime.tv_sec == claimMark;
}

bool RenameLadder::isClaim(At at)
{
    struct statx info;
    return statClaim(at, false, info) && isClaim(info);
}

// Whether the name is there and holds something else than the claim, as the driver tells.
bool RenameLadder::holdsFile(At at)
{
    struct statx info;
    return statClaim(at, true, info) && !isClaim(info);
}

std::optional<Result<>> RenameLadder::atomic(At from, At to)
{
    if (!m_noReplace)
        return std::nullopt;
    if (::renameat2(from.dir, from.name, to.dir, to.name, RENAME_NOREPLACE) == 0)
        return Result<>();
    const int error = errno;
    // NFS and FUSE volumes without the flag answer EINVAL; old kernels ENOSYS.
    if (error != EINVAL && error != ENOSYS)
        return Result<>(hostFailure(error));
    m_noReplace = false;
    return std::nullopt;
}

Result<> RenameLadder::enter(At from, At transit, bool look)
{
    m_unsure = false;
    if (std::optional<Result<>> done = atomic(from, transit))
        return *done;
    const bool renamed = ::renameat(from.dir, from.name, transit.dir, transit.name) == 0;
    const int error = renamed ? 0 : errno;
    // One look: a rename reported done that did nothing leaves no transit name (the kernel drops
    // what it knew of the renamed entry's attributes, so the stat reaches the volume).
    if (renamed && (!look || isThere(transit)))
        return {};
    // Failed, or done by the volume's word and not by the names: the folder's entries tell.
    const std::optional<Seen> seen = freshLook(from, transit);
    if (seen && !seen->from && seen->to)
        return {};
    if (seen && seen->from && !seen->to)
        return renamed ? failure(ErrorNumber::PathFileAccess) : hostFailure(error); // nothing happened
    m_unsure = true;
    return failure(ErrorNumber::PathFileAccess);
}

Result<RenameLadder::Way> RenameLadder::settle(At from, At to)
{
    m_unsure = false;
    if (std::optional<Result<>> done = atomic(from, to)) {
        if (!*done)
            return done->error();
        return Way::Atomic;
    }
    if (m_links) {
        if (::linkat(from.dir, from.name, to.dir, to.name, 0) == 0)
            return linked(from, to);
        const int error = errno;
        if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) {
            // The volume may have made the link all the same: then the new name stays, a second
            // name of the file or another's file, and the file stays where it is.
            if (error != EEXIST) {
                const std::optional<bool> made = listed(to);
                m_unsure = !made || *made;
            }
            return hostFailure(error);
        }
        m_links = false;
    }
    return claimed(from, to);
}

Result<RenameLadder::Way> RenameLadder::linked(At from, At to)
{
    // The old name goes only while the new one is seen: a link that vanished leaves the file under
    // its old name alone.
    if (!isThere(to))
        return failure(ErrorNumber::PathFileAccess);
    const bool unlinked = ::unlinkat(from.dir, from.name, 0) == 0;
    const int error = unlinked ? 0 : errno;
    if (unlinked && isGone(from))
        return Way::Linked;
    // NFS answers ENOENT to a retried REMOVE that took effect, and sshfs EIO after a reconnect,
    // when the old name is already gone; a stat now may still show it from the cache. The new
    // name, a second name of the file, goes only while a fresh read shows the old one holding it.
    const std::optional<Seen> seen = freshLook(from, to);
    if (seen && !seen->from && seen->to)
        return Way::Linked;
    if (seen && seen->from && seen->to && ::unlinkat(to.dir, to.name, 0) == 0)
        return unlinked ? failure(ErrorNumber::PathFileAccess) : hostFailure(error);
    m_unsure = true;
    return failure(ErrorNumber::PathFileAccess);
}

Result<RenameLadder::Way> RenameLadder::claimed(At from, At to)
{
    const int fd = ::openat(to.dir, to.name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int error = errno;
        if (error != EEXIST) {
            const std::optional<bool> made = listed(to);
            m_unsure = !made || *made;
        }
        return hostFailure(error);
    }
    // The claim's mark: a leftover one is known as the program's own, and is never the file.
    const struct timespec mark[2] = {{claimMark, 0}, {claimMark, 0}};
    const bool marked = ::futimens(fd, mark) == 0;
    ::close(fd);
    if (!marked) {
        ::unlinkat(to.dir, to.name, 0); // made a moment ago and never handed out
        return failure(ErrorNumber::PathFileAccess);
    }
    const bool renamed = ::renameat(from.dir, from.name, to.dir, to.name) == 0;
    const int error = renamed ? 0 : errno;
    // One look, asked of the driver: a rename reported done that did nothing, or that put the
    // file elsewhere, leaves the claim under the new name.
    if (renamed && holdsFile(to))
        return Way::Claimed;
    // A stat of the new name may still show the claim from the cache after a rename that was
    // done, or the file after one that was not: the folder's entries tell which name is there.
    const std::optional<Seen> seen = freshLook(from, to);
    if (seen && seen->from && seen->to && ::unlinkat(to.dir, to.name, 0) == 0) // still the claim
        return renamed ? failure(ErrorNumber::PathFileAccess) : hostFailure(error);
    if (seen && !seen->from && seen->to && holdsFile(to))
        return Way::Claimed;
    m_unsure = true;
    return failure(ErrorNumber::PathFileAccess);
}
