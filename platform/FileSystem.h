#pragma once

#include "FileError.h"

#include <QString>

#include <memory>
#include <vector>

// Tells whether a folder read earlier would still read the same.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // True only when the file system knows that no entry was added, removed or renamed since
    // the read, and that the path still names the folder that was read; false when in doubt.
    virtual bool unchanged() = 0;
};

// Names read from one folder, or the failure that stopped the reading.
struct FolderListing {
    std::vector<QString> names;
    Failure failure;
    // Set when the file system can tell later that a new read would give the same names; a
    // listing without one must be read again every time.
    std::shared_ptr<FolderWatch> watch;
};

// The file operations the program performs, on drive-letter paths. An interface so that tests
// can wrap the real one and inject the faults the host cannot produce here.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Never replaces an existing file (58). Same file under another letter case, or the identical
    // path: a plain rename that succeeds. Another folder of the same drive: a move. Another drive
    // or host file system: 74. Files only: a folder or an empty name as the old path gives 53.
    virtual Failure rename(const QString& oldPath, const QString& newPath) = 0;

    // Removes one file; refuses one the user may not write, a folder or a missing file.
    virtual Failure remove(const QString& path) = 0;

    // Names of the files of a folder that the drive-letter form can carry: regular files and
    // links to them, hidden ones included; no folders, devices, sockets or pipes. Unordered.
    // Right after listFolders of the same folder, the host answers from that same pass.
    virtual FolderListing listFiles(const QString& folderPath) = 0;

    // Names of the subfolders of a folder (links to folders included), hidden ones included,
    // except "." and "..". Unordered.
    virtual FolderListing listFolders(const QString& folderPath) = 0;

    // Whether the path names an existing folder that can be read: 68, 76 or 70 when not.
    virtual Failure checkFolder(const QString& folderPath) = 0;
};
