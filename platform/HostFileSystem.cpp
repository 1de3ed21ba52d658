// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostFileSystem.h"

#include "DrivePath.h"
#include "DriveTable.h"
#include "HostErrors.h"
#include "HostNames.h"
#include "RenameEngine.h"

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
Result<> fail(int number)
{
    return FileError::of(number);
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

// A drive-letter path of an entry (not a root) parsed and mapped onto the host, once, where the
// text enters the platform. Errors of naming an entry: `badName` for an empty or dotted last name
// (53 for an old path, which would name a folder, 52 for a new one). With `sameDriveAs`, a path on
// another drive is 74, and the drive, already found ready, is not looked at again.
Result<EntryPath> mapEntry(const DriveTable& drives, const QString& text, int badName, QChar sameDriveAs = QChar(),
                           bool checkReady = true)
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

// A rename given as two drive-letter paths, as a batch of one in the new path's folder; `batch`,
// when given, is the engine of a running batch, used when its folder is the new path's.
Result<> renamePaths(const DriveTable& drives, const QString& oldPath, const QString& newPath, RenameEngine* batch)
{
    // The drive's root is looked at only when the host refuses: a batch renames thousands of
    // files, and a drive whose medium went away fails the calls below anyway.
    const Result<EntryPath> from = mapEntry(drives, oldPath, ErrorNumber::FileNotFound, QChar(), false);
    if (!from)
        return from.error();
    const Result<EntryPath> to = mapEntry(drives, newPath, ErrorNumber::BadFileName, from->folder.drive);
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
class HostRenameBatch final : public RenameBatch {
public:
    HostRenameBatch(const DriveTable& drives, const QString& folderPath)
        : m_drives(drives)
        , m_folderText(folderPath + QLatin1Char('\\'))
    {
        std::optional<DrivePath> folder = parseDrivePath(folderPath);
        if (!folder)
            return;
        Result<QByteArray> host = drives.toHost(*folder);
        if (host)
            m_engine.emplace(drives, *std::move(folder), *std::move(host));
    }

    Result<> rename(const QString& oldName, const QString& newName) override
    {
        QByteArray oldBytes, newBytes;
        if (m_engine && isPlainEntryName(oldName) && isPlainEntryName(newName) && encodeCarried(oldName, oldBytes) &&
            encodeCarried(newName, newBytes))
            return m_engine->rename(m_engine->entry(oldName, oldBytes), m_engine->entry(newName, newBytes));
        return renamePaths(m_drives, m_folderText + oldName, m_folderText + newName, m_engine ? &*m_engine : nullptr);
    }

    Result<> finish() override { return m_engine ? m_engine->finish() : Result<>(); }

private:
    const DriveTable& m_drives;
    QString m_folderText; // the folder's drive-letter path and a backslash
    std::optional<RenameEngine> m_engine;
};
} // namespace

HostFileSystem::HostFileSystem(const DriveTable& drives)
    : m_drives(drives)
    , m_reader(drives)
{
}

Result<> HostFileSystem::rename(const QString& oldPath, const QString& newPath)
{
    return renamePaths(m_drives, oldPath, newPath, nullptr);
}

std::unique_ptr<RenameBatch> HostFileSystem::beginBatch(const QString& folderPath)
{
    return std::make_unique<HostRenameBatch>(m_drives, folderPath);
}

Result<> HostFileSystem::remove(const QString& path)
{
    const Result<EntryPath> mapped = mapEntry(m_drives, path, ErrorNumber::FileNotFound);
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
