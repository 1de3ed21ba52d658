// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileSystem.h"

#include <QByteArray>

#include <memory>
#include <optional>

class DriveTable;
struct DrivePath;
class FolderWatches;

// Reads host folders for the file and folder lists. One pass over a folder gives both its files
// and its subfolders: the folder list reads a folder just before the file list does, and the
// files of that pass are kept for it when the folder is known not to change in between.
// Listings of folders on local file systems carry an inotify watch, so that a list can skip a
// read of a folder that has not changed since.
class FolderReader {
public:
    explicit FolderReader(const DriveTable& drives);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    Result<FolderListing> files(const QString& folderPath);
    Result<FolderListing> folders(const QString& folderPath);
    Result<> check(const QString& folderPath);

private:
    struct Pass {
        FolderListing files;
        FolderListing folders;
    };
    Result<Pass> read(const QString& folderPath);
    void finishTransits(const DrivePath& folder, const QByteArray& hostFolder, Pass& pass);

    const DriveTable& m_drives;
    std::shared_ptr<FolderWatches> m_watches;
    // The files of the last pass made for folders(), until files() asks for them.
    struct Kept {
        QString folderPath;
        FolderListing files;
    };
    std::optional<Kept> m_kept;
};
