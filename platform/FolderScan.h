// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "HostNames.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// The one loop over a folder's entries, for the lists and for the renames. It reads through a
// descriptor of its own, opened from `folder`, so the caller's descriptor keeps its place and
// stays usable for the *at() calls the caller makes on each entry. `seen` gets each entry but "."
// and ".." and returns false to stop early. False when the folder cannot be opened or read;
// errno then tells why.
template<typename Seen> bool scanFolder(int folder, Seen&& seen)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        errno = error;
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
        if (isDotEntry(entry->d_name))
            continue;
        if (!seen(*entry))
            break;
    }
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return ok;
}
