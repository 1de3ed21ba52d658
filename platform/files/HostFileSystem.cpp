// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostFileSystem.h"

#include "HostErrors.h"
#include "RenameEngine.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {
Result<> fail(int number)
{
    return FileError::of(number);
}
} // namespace

HostFileSystem::HostFileSystem(const DriveTable& drives)
    : m_drives(drives)
    , m_reader(drives)
{
}

Result<> HostFileSystem::rename(const QString& oldPath, const QString& newPath)
{
    return RenameEngine::renameOne(m_drives, oldPath, newPath);
}

std::unique_ptr<RenameBatch> HostFileSystem::beginBatch(const QString& folderPath, const HeldNames& held)
{
    // The held names are taken or refused first; then the folder's watches end, since every
    // rename of the batch changes it and each would pay for the event a watch queues.
    std::unique_ptr<RenameBatch> batch = RenameEngine::batchIn(m_drives, folderPath, held);
    m_reader.stopWatching(folderPath);
    return batch;
}

Result<> HostFileSystem::remove(const QString& path)
{
    const Result<EntryPath> mapped = EntryPath::parse(m_drives, path, ErrorNumber::FileNotFound);
    if (!mapped)
        return mapped.error();
    const QByteArray host = mapped->hostPath();

    struct stat info;
    if (::lstat(host.constData(), &info) != 0)
        return fail(hostErrorNumber(errno, oldPathErrors));
    if (S_ISDIR(info.st_mode))
        return fail(ErrorNumber::FileNotFound);

    // A file nobody may write is what a read-only attribute means; root passes access(), so the
    // mode bits decide as well. A link's own mode says nothing, and access() would follow it.
    if (!S_ISLNK(info.st_mode)) {
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return fail(ErrorNumber::PathFileAccess);
        if (::access(host.constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
            return fail(ErrorNumber::PathFileAccess);
    }

    if (::unlink(host.constData()) != 0) {
        const int error = errno;
        return fail(error == ENOENT ? ErrorNumber::FileNotFound : hostErrorNumber(error, entryChangeErrors));
    }
    return {};
}

Result<FolderListing> HostFileSystem::listFiles(const QString& folderPath)
{
    return m_reader.files(folderPath);
}

Result<FolderListing> HostFileSystem::listFolders(const QString& folderPath)
{
    return m_reader.folders(folderPath);
}

Result<> HostFileSystem::checkFolder(const QString& folderPath)
{
    return m_reader.check(folderPath);
}
