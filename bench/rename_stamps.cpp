// SPDX-License-Identifier: GPL-3.0-or-later

// A preloaded library that times the renames of whatever process it is loaded into, the same
// way for every one: the monotonic clock when the first rename() / renameat() / renameat2()
// begins and when the last one returns, and how many there were. The benchmark reads its own
// through rename_stamps_take(); another process (mmv, rename, perl, python) appends
// "count first-ns last-ns" to the file QV_RENAME_STAMPS names as it exits. Two clock readings a
// rename, in every program alike.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<long> renames{0};
std::atomic<long long> firstNs{0}; // 0 until the first rename
std::atomic<long long> lastNs{0};

long long now()
{
    timespec at;
    ::clock_gettime(CLOCK_MONOTONIC, &at);
    return at.tv_sec * 1'000'000'000LL + at.tv_nsec;
}

void began(long long at)
{
    long long none = 0;
    firstNs.compare_exchange_strong(none, at);
}

void ended()
{
    lastNs.store(now());
    renames.fetch_add(1);
}

template<typename Function> Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Whoever started the process asked for its figures in this file.
__attribute__((destructor)) void report()
{
    const char* file = std::getenv("QV_RENAME_STAMPS");
    if (!file || !*file || renames.load() == 0)
        return;
    const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[96];
    const int length =
        std::snprintf(line, sizeof line, "%ld %lld %lld\n", renames.load(), firstNs.load(), lastNs.load());
    [[maybe_unused]] const ssize_t written = ::write(fd, line, std::size_t(length));
    ::close(fd);
}
} // namespace

extern "C" {

__attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    static const auto call = real<int (*)(const char*, const char*)>("rename");
    began(now());
    const int result = call(from, to);
    ended();
    return result;
}

__attribute__((visibility("default"))) int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto call = real<int (*)(int, const char*, int, const char*)>("renameat");
    began(now());
    const int result = call(fromDir, from, toDir, to);
    ended();
    return result;
}

__attribute__((visibility("default"))) int renameat2(int fromDir, const char* from, int toDir, const char* to,
                                                     unsigned int flags)
{
    static const auto call = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    began(now());
    const int result = call(fromDir, from, toDir, to, flags);
    ended();
    return result;
}

// The renames of this process since the last call: how many, and from the first one's start to
// the last one's end in nanoseconds; then it starts counting anew.
__attribute__((visibility("default"))) void rename_stamps_take(long* count, long long* spanNs)
{
    *count = renames.exchange(0);
    const long long first = firstNs.exchange(0);
    const long long last = lastNs.exchange(0);
    *spanNs = *count > 0 ? last - first : 0;
}
}
