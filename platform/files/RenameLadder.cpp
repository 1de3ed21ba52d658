// SPDX-License-Identifier: GPL-3.0-or-later

#include "RenameLadder.h"

#include "HostErrors.h"

#include <cerrno>
#include <cstdio>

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

// Whether the name is gone for certain: the host says there is no such entry.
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

// The claim goes only while it is still the empty regular file made for it: after a failed rename
// it may be the user's file already, or another program's.
void dropClaim(At at, const struct stat& claim)
{
    struct stat now;
    if (::fstatat(at.dir, at.name, &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode) && now.st_size == 0 &&
        now.st_dev == claim.st_dev && now.st_ino == claim.st_ino)
        ::unlinkat(at.dir, at.name, 0);
}
} // namespace

Result<RenameLadder::Way> RenameLadder::move(At from, At to)
{
    if (m_noReplace) {
        if (::renameat2(from.dir, from.name, to.dir, to.name, RENAME_NOREPLACE) == 0)
            return Way::Atomic;
        const int error = errno;
        // NFS and FUSE volumes without the flag answer EINVAL; old kernels ENOSYS.
        if (error != EINVAL && error != ENOSYS)
            return hostFailure(error);
        m_noReplace = false;
    }
    if (m_links) {
        if (::linkat(from.dir, from.name, to.dir, to.name, 0) == 0)
            return linked(from, to);
        const int error = errno;
        if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
            return hostFailure(error);
        m_links = false;
    }
    return claimed(from, to);
}

Result<RenameLadder::Way> RenameLadder::linked(At from, At to)
{
    // The file has both names now. Whatever the unlink answers, the new name is removed only
    // while the old one is seen to hold the file: NFS answers ENOENT to a retried REMOVE that
    // took effect, and sshfs EIO after a reconnect, when the old name is already gone.
    const bool unlinked = ::unlinkat(from.dir, from.name, 0) == 0;
    const int error = unlinked ? 0 : errno;
    if (isGone(from)) {
        if (!isThere(to))
            return failure(ErrorNumber::PathFileAccess); // the volume lost the new name itself
        return Way::Linked;
    }
    if (isThere(from))
        ::unlinkat(to.dir, to.name, 0);
    // Unlinked but still there is a volume answering success for nothing.
    return unlinked ? failure(ErrorNumber::PathFileAccess) : hostFailure(error);
}

Result<RenameLadder::Way> RenameLadder::claimed(At from, At to)
{
    const int fd = ::openat(to.dir, to.name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return hostFailure(errno);
    struct stat claim;
    const bool known = ::fstat(fd, &claim) == 0;
    ::close(fd);
    if (!known) {
        ::unlinkat(to.dir, to.name, 0); // made a moment ago and never handed out
        return failure(ErrorNumber::PathFileAccess);
    }
    if (::renameat(from.dir, from.name, to.dir, to.name) != 0) {
        const int error = errno;
        dropClaim(to, claim);
        return hostFailure(error);
    }
    if (!isGone(from)) {
        // Reported done, not done: the claim is still the empty file under the new name.
        dropClaim(to, claim);
        return failure(ErrorNumber::PathFileAccess);
    }
    if (!isThere(to))
        return failure(ErrorNumber::PathFileAccess);
    return Way::Claimed;
}
