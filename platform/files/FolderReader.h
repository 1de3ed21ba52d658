// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DrivePath.h"
#include "FileSystem.h"

#include <QByteArray>

#include <future>
#include <memory>
#include <optional>

class DriveTable;
class FolderWatches;

// Reads host folders for the file and folder lists. One pass over a folder gives both its files
// and its subfolders: the folder list reads a folder just before the file list does, and the
// files of that pass are kept for it when the folder is known not to change in between.
// Listings of folders on local file systems carry an inotify watch, so that a list can skip a
// read of a folder that has not changed since.
//
// One folder can be read ahead: its entries are read on a thread of their own while the caller
// goes on (the start reads the restored folder while the window is built). The first files() or
// folders() of that folder takes them only while the folder's watch vouches that no entry was
// added, removed or renamed since, and that the path still leads to it; else it reads the folder
// again. The thread touches nothing but that folder and the names it reads.
class FolderReader {
public:
    explicit FolderReader(const DriveTable& drives);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    Result<FolderListing> files(const QString& folderPath);
    Result<FolderListing> folders(const QString& folderPath);
    Result<> check(const QString& folderPath);

    // Ends every watch on the folder: no listing of it is taken as current again, and the renames
    // about to be made there are not slowed by a watch that sees each of them.
    void stopWatching(const QString& folderPath);

    // Starts reading a folder ahead, in place of any read ahead not taken yet. A folder that
    // carries no watch is not read ahead: nothing could vouch for what was read.
    void readAhead(const QString& folderPath);
    // Whether a read ahead is under way or waiting to be taken, and whether it has read its last
    // entry.
    bool isReadingAhead() const { return m_ahead.has_value(); }
    bool readAheadDone() const;
    // Lets a read ahead go that nobody took, without waiting for it.
    void dropReadAhead() { m_ahead.reset(); }

private:
    struct Pass {
        FolderListing files;
        FolderListing folders;
    };
    // What one pass over a folder's entries found, before anything is decided on it.
    struct Scan {
        Pass pass;
        bool read = false; // false: errno `error` stopped it
        int error = 0;
        bool inTransit = false; // a file or folder under a transit name
        bool linked = false;    // links or entries of unknown type, which the watch cannot vouch for
        NameList others;        // entries neither file nor folder: devices, sockets, pipes
    };
    // The pass over the open folder `fd`, on any thread.
    static Scan scan(int fd);

    struct Opened {
        DrivePath folder;
        QByteArray host;
        int fd;
    };
    Result<Opened> open(const QString& folderPath) const;
    Result<Pass> read(const QString& folderPath);
    Result<Pass> finish(const Opened& opened, std::shared_ptr<FolderWatch> watch, Scan scan);
    std::optional<Result<Pass>> takeAhead(const QString& folderPath);

    const DriveTable& m_drives;
    std::shared_ptr<FolderWatches> m_watches;
    // The files of the last pass made for folders(), until files() asks for them.
    struct Kept {
        QString folderPath;
        FolderListing files;
    };
    std::optional<Kept> m_kept;
    struct Ahead {
        Opened opened; // its descriptor belongs to the reading thread
        std::shared_ptr<FolderWatch> watch;
        std::future<Scan> scan;
    };
    std::optional<Ahead> m_ahead;
};
