// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileError.h"

#include <QString>

#include <memory>
#include <vector>

// Names read from one folder, or the failure that stopped the reading.
struct FolderListing {
    std::vector<QString> names;
    Failure failure;
};

// The renames of one batch inside one folder. Each pair follows the rules of FileSystem::rename for
// the folder's path, a backslash and the name; a name holding a separator names another folder.
class RenameBatch {
public:
    virtual ~RenameBatch() = default;
    virtual Failure rename(const QString& oldName, const QString& newName) = 0;
};

// The file operations the program performs, on drive-letter paths. An interface so that tests
// can wrap the real one and inject the faults the host cannot produce here.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Never replaces an existing file (58), and names are compared without regard to letter case:
    // a new name that another entry of its folder holds in another case is taken (58) too. Same
    // file under another letter case, or the identical path: succeeds. Another folder of the same
    // drive: a move. Another drive or host file system: 74. Files only: a folder or an empty name
    // as the old path gives 53. A new name with a character a drive-letter system refuses: 52.
    virtual Failure rename(const QString& oldPath, const QString& newPath) = 0;

    // The renames of a batch in one folder (as the folder list shows its path). The real one holds
    // the folder open and an index of its names for the whole batch; this default one renames by
    // full paths through rename(), so a wrapper sees every call.
    virtual std::unique_ptr<RenameBatch> beginBatch(const QString& folderPath);

    // Removes one file; refuses one the user may not write, a folder or a missing file.
    virtual Failure remove(const QString& path) = 0;

    // Names of the files of a folder that the drive-letter form can carry: regular files and
    // links to them, hidden ones included; no folders, devices, sockets or pipes. Unordered.
    virtual FolderListing listFiles(const QString& folderPath) = 0;

    // Names of the subfolders of a folder (links to folders included), hidden ones included,
    // except "." and "..". Unordered.
    virtual FolderListing listFolders(const QString& folderPath) = 0;

    // Whether the path names an existing folder that can be read: 68, 76 or 70 when not.
    virtual Failure checkFolder(const QString& folderPath) = 0;
};
