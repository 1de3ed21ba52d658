// SPDX-License-Identifier: GPL-3.0-or-later

// Preloaded into a child process by the tests, to stop a two-step rename at the moment between
// its steps: once one rename has succeeded, the next call that renames, links or claims a name
// (O_CREAT | O_EXCL) kills the process (QV_STOP=kill), as a crash or a pulled plug would, or
// fails with ENOENT, and so does every such call after it (QV_STOP=enoent), as a volume whose
// entry went away would. QV_STOP=after:K kills it right after the K-th call that changes a name
// (rename, link, unlink, a claim, a folder made or removed) has returned, whatever it answered:
// the crash points of a batch, one by one.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {
bool renamed = false; // a rename has succeeded
long changes = 0;     // calls that change a name, for QV_STOP=after:K

// Counts a call that changed, or may have changed, a name; kills the process after the K-th.
int counted(int result)
{
    const char* mode = getenv("QV_STOP");
    if (mode && strncmp(mode, "after:", 6) == 0 && ++changes >= atol(mode + 6))
        kill(getpid(), SIGKILL);
    return result;
}

// 0: go on with the real call; -1: fail it with ENOENT.
int stopHere()
{
    if (!renamed)
        return 0;
    const char* mode = getenv("QV_STOP");
    if (mode && strcmp(mode, "kill") == 0)
        kill(getpid(), SIGKILL);
    if (mode && strcmp(mode, "enoent") == 0) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}

int noted(int result)
{
    if (result == 0)
        renamed = true;
    return result;
}

bool claiming(int flags)
{
    return (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
}

// The next definition of `name` after this one: the C library's.
template<typename Function> Function* real(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {

int renameat2(int olddir, const char* oldpath, int newdir, const char* newpath, unsigned int flags)
{
    if (stopHere())
        return -1;
    return counted(noted(real<int(int, const char*, int, const char*, unsigned int)>("renameat2")(
        olddir, oldpath, newdir, newpath, flags)));
}

int renameat(int olddir, const char* oldpath, int newdir, const char* newpath)
{
    if (stopHere())
        return -1;
    return counted(noted(real<int(int, const char*, int, const char*)>("renameat")(olddir, oldpath, newdir, newpath)));
}

int rename(const char* oldpath, const char* newpath)
{
    if (stopHere())
        return -1;
    return counted(noted(real<int(const char*, const char*)>("rename")(oldpath, newpath)));
}

int linkat(int olddir, const char* oldpath, int newdir, const char* newpath, int flags)
{
    if (stopHere())
        return -1;
    return counted(
        real<int(int, const char*, int, const char*, int)>("linkat")(olddir, oldpath, newdir, newpath, flags));
}

int unlinkat(int dir, const char* path, int flags)
{
    return counted(real<int(int, const char*, int)>("unlinkat")(dir, path, flags));
}

int unlink(const char* path)
{
    return counted(real<int(const char*)>("unlink")(path));
}

int mkdirat(int dir, const char* path, mode_t mode)
{
    return counted(real<int(int, const char*, mode_t)>("mkdirat")(dir, path, mode));
}

int rmdir(const char* path)
{
    return counted(real<int(const char*)>("rmdir")(path));
}

#define OPEN_AT(name)                                                                                                  \
    int name(int dir, const char* path, int flags, ...)                                                                \
    {                                                                                                                  \
        mode_t mode = 0;                                                                                               \
        if (flags & O_CREAT) {                                                                                         \
            va_list arguments;                                                                                         \
            va_start(arguments, flags);                                                                                \
            mode = va_arg(arguments, mode_t);                                                                          \
            va_end(arguments);                                                                                         \
        }                                                                                                              \
        if (claiming(flags) && stopHere())                                                                             \
            return -1;                                                                                                 \
        const int fd = real<int(int, const char*, int, ...)>(#name)(dir, path, flags, mode);                           \
        return claiming(flags) ? counted(fd) : fd;                                                                     \
    }

OPEN_AT(openat)
OPEN_AT(openat64)
}
