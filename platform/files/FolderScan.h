// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "HostNames.h"

#include <cerrno>
#include <cstddef>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The kernel's entries as getdents64 writes them are the C library's struct dirent on this
// platform, field for field; the callers read them as such.
static_assert(sizeof(ino_t) == 8 && sizeof(off_t) == 8, "struct dirent is dirent64");
static_assert(offsetof(struct dirent, d_ino) == offsetof(struct dirent64, d_ino) &&
              offsetof(struct dirent, d_reclen) == offsetof(struct dirent64, d_reclen) &&
              offsetof(struct dirent, d_type) == offsetof(struct dirent64, d_type) &&
              offsetof(struct dirent, d_name) == offsetof(struct dirent64, d_name));

// The one loop over a folder's entries, for the lists and for the renames. It reads through a
// descriptor of its own, opened from `folder`, so the caller's descriptor keeps its place and
// stays usable for the *at() calls the caller makes on each entry. `seen` gets each entry but "."
// and ".." and returns false to stop early. False when the folder cannot be opened or read;
// errno then tells why. Safe on any thread: it touches nothing but the folder and `seen`.
template<typename Seen> bool scanFolder(int folder, Seen&& seen)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Read in large pieces: a folder of a million entries in a few dozen calls, where readdir(3)
    // asks for 32 KiB at a time. Left uninitialised, the buffer costs only the pages the kernel
    // fills, so a small folder touches one or two.
    constexpr std::size_t bufferSize = std::size_t(1) << 20;
    const std::unique_ptr<char[]> buffer(new char[bufferSize]);
    bool ok = true;
    for (bool more = true; more;) {
        const long length = ::syscall(SYS_getdents64, fd, buffer.get(), bufferSize);
        if (length <= 0) {
            if (length < 0 && errno == EINTR)
                continue;
            ok = length == 0;
            break;
        }
        for (long at = 0; at < length && more;) {
            const auto* entry = reinterpret_cast<const struct dirent*>(buffer.get() + at);
            at += entry->d_reclen;
            if (!isDotEntry(entry->d_name))
                more = seen(*entry);
        }
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}
