// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileSystem.h"
#include "FolderReader.h"

class DriveTable;

// The file operations on the host's file system, through the drive table's mapping.
class HostFileSystem final : public FileSystem {
public:
    explicit HostFileSystem(const DriveTable& drives);

    Result<> rename(const QString& oldPath, const QString& newPath) override;
    std::unique_ptr<RenameBatch> beginBatch(const QString& folderPath, const HeldNames& held) override;
    Result<> remove(const QString& path) override;
    Result<FolderListing> listFiles(const QString& folderPath) override;
    Result<FolderListing> listFolders(const QString& folderPath) override;
    Result<> checkFolder(const QString& folderPath) override;

    // A folder read on a thread of its own while the caller goes on, for the next listing of it
    // to take while its watch vouches for it (FolderReader).
    void readAhead(const QString& folderPath) { m_reader.readAhead(folderPath); }
    bool readAheadDone() const { return m_reader.readAheadDone(); }
    bool isReadingAhead() const { return m_reader.isReadingAhead(); }
    void dropReadAhead() { m_reader.dropReadAhead(); }

private:
    const DriveTable& m_drives;
    FolderReader m_reader;
};
