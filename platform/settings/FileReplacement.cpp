// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileReplacement.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype suffixLength = 6;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isSmall(char c)
{
    return c >= 'a' && c <= 'z';
}

bool isTemporarySuffix(QByteArrayView suffix)
{
    return suffix.size() == suffixLength &&
           std::all_of(suffix.begin(), suffix.end(), [](char c) { return isDigit(c) || isCapital(c) || isSmall(c); }) &&
           std::any_of(suffix.begin(), suffix.end(), isDigit) && std::any_of(suffix.begin(), suffix.end(), isCapital);
}

QByteArray temporarySuffix()
{
    static constexpr char characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray suffix;
    while (!isTemporarySuffix(suffix)) {
        suffix.clear();
        for (qsizetype i = 0; i < suffixLength; ++i)
            suffix += characters[QRandomGenerator::global()->bounded(int(sizeof characters - 1))];
    }
    return suffix;
}

// The folder part of a host path, with its last '/', and the name after it.
std::pair<QByteArray, QByteArray> split(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return {path.left(slash + 1), path.mid(slash + 1)};
}

int writeAll(int descriptor, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

int keepOwnerAndMode(int descriptor, const struct stat& previous)
{
    // Root storing in a user's home gives the file back to the user. A user may not give a file
    // away (EPERM); it then becomes theirs, which a file in their own settings folder mostly was.
    struct stat now;
    if (::fstat(descriptor, &now) != 0)
        return errno;
    if ((now.st_uid != previous.st_uid || now.st_gid != previous.st_gid) &&
        ::fchown(descriptor, previous.st_uid, previous.st_gid) != 0 && errno != EPERM)
        return errno;
    // After the owner: a change of owner clears the set-id bits.
    return ::fchmod(descriptor, previous.st_mode & 07777) == 0 ? 0 : errno;
}

} // namespace

namespace FileReplacement {

int replace(const QByteArray& path, const QByteArray& bytes, const struct stat* previous)
{
    const auto [folder, name] = split(path);
    QByteArray temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        temporary = folder + '.' + name + '.' + temporarySuffix();
        // Readable by its writer alone until it has the old file's owner and mode.
        descriptor =
            ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, previous ? 0600 : 0666);
        if (descriptor < 0 && errno != EEXIST)
            return errno;
    }
    if (descriptor < 0)
        return EEXIST;
    int error = writeAll(descriptor, bytes);
    if (!error && previous)
        error = keepOwnerAndMode(descriptor, *previous);
    if (!error && ::fsync(descriptor) != 0)
        error = errno;
    if (::close(descriptor) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), path.constData()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

bool isTemporaryOf(const QByteArray& fileName, const QByteArray& entry)
{
    const QByteArray start = '.' + fileName + '.';
    return entry.startsWith(start) && isTemporarySuffix(QByteArrayView(entry).sliced(start.size()));
}

void removeLeftovers(const QByteArray& path, std::chrono::seconds age)
{
    // A leftover that cannot be removed stays; it is in no one's way.
    const auto [folder, name] = split(path);
    DIR* entries = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!entries)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(entries)) {
        if (!isTemporaryOf(name, QByteArray(entry->d_name)))
            continue;
        struct stat status;
        if (::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            now - status.st_mtime > age.count())
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
    }
    ::closedir(entries);
}

} // namespace FileReplacement
