// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CaseIndex.h"
#include "DrivePath.h"
#include "FileSystem.h"
#include "RenameLadder.h"
#include "Result.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

#include <sys/stat.h>

class DriveTable;
class RenameBatch;

// An entry as the rename engine takes it: the folder that holds it and its name there, parsed
// once where the drive-letter text entered the platform, with the host's bytes of both.
struct EntryPath {
    DrivePath folder;
    QString name;
    QByteArray hostFolder;
    QByteArray hostName;

    QByteArray hostPath() const;

    // A drive-letter path of an entry (not a root), parsed and mapped onto the host once, where the
    // text enters the platform. Errors of naming an entry: `badName` for an empty or dotted last
    // name (53 for an old path, which would name a folder, 52 for a new one). With `sameDriveAs`, a
    // path on another drive is 74, and the drive, already found ready, is not looked at again.
    static Result<EntryPath> parse(const DriveTable& drives, const QString& text, int badName,
                                   QChar sameDriveAs = QChar(), bool checkReady = true);
};

// Every rename the program makes, into one folder: a batch's renames, and a single rename as a
// batch of one. It decides whether a new name is taken in another letter case (its case index),
// changes letter case through a free transit name where the volume cannot do it in one step, and
// leaves the host calls to its ladder of ways (RenameLadder).
//
// The folder is held open for the engine's life, its identity checked, and the renames of its
// entries are made relative to it, so the engine never follows the folder's path to another
// folder put in its place. The old name of each rename is looked at first (the program never
// renames a folder, and another program may put one under a listed name at any time).
//
// Nothing here trusts device and inode numbers alone: FUSE and 9p volumes repeat them. Where a
// taken new name may be the old entry itself, the file goes the two-step way through a transit
// name, which never replaces.
class RenameEngine {
public:
    // Where the file operations hand their renames over, as the drive-letter paths and names they
    // were given (FileSystem::rename and FileSystem::beginBatch): a single rename is a batch of one
    // in the new path's folder; a batch opens its folder once and renames its plain names there.
    static Result<> renameOne(const DriveTable& drives, const QString& oldPath, const QString& newPath);
    static std::unique_ptr<RenameBatch> batchIn(const DriveTable& drives, const QString& folderPath,
                                                const HeldNames& held);

    // `folder` and `hostFolder`: the folder the renames go into. Its names are read once for the
    // case index, unless the caller has them: `justRead`, every name of the folder as the caller
    // read them a moment ago; `held`, the names a list holds, taken only while their watch
    // vouches, asked once the folder is open, that the folder has not changed since they were read.
    RenameEngine(const DriveTable& drives, DrivePath folder, QByteArray hostFolder,
                 std::initializer_list<const NameList*> justRead = {});
    RenameEngine(const DriveTable& drives, DrivePath folder, QByteArray hostFolder, const HeldNames& held);
    ~RenameEngine();
    RenameEngine(const RenameEngine&) = delete;
    RenameEngine& operator=(const RenameEngine&) = delete;

    const DrivePath& folder() const { return m_folder; }
    // An entry of this folder.
    EntryPath entry(const QString& name, const QByteArray& hostName) const;

    // Renames `from` to `to`, an entry of this folder; never replaces, never removes a file's
    // last name. The errors are the ones FileSystem::rename tells.
    Result<> rename(const EntryPath& from, const EntryPath& to);
    // An entry of this folder that a rename made elsewhere has taken away.
    void forget(const QString& name);
    // Finishes a rename of this program's own that was cut off (TransitRecovery): `transit`, a
    // regular file of this folder under a transit name (or "FOLDER/NAME" in a transit folder),
    // goes to `target`, the name it carries; `targetListed` when a read of the folder found that
    // very name. A claim left under the target name is cleared first, and a target that is a
    // second name of the same file (a cut-off link) ends the rename. 58 when the name is another's.
    Result<> finishTransit(const QByteArray& transit, const EntryPath& target, bool targetListed);
    // A transit folder of this folder: empty, it goes; holding just the file its code names, that
    // file is finished as above, then the folder goes. The name finished, empty when none.
    Result<QString> finishTransitFolder(const QString& name, const QByteArray& hostName,
                                        const std::function<bool(const QString&)>& listed);
    // After the renames: the changes of letter case that went another way than the atomic one
    // are looked up in one read of the folder, spelled as asked (75 when one is not).
    Result<> finish();

private:
    // Opens the folder and checks that it is the one its path names; indexes nothing.
    struct Opening {};
    RenameEngine(const DriveTable& drives, DrivePath folder, QByteArray hostFolder, Opening);
    void indexByReading();
    void indexFrom(std::initializer_list<const NameList*> lists); // every one of the folder's names

    struct Side {
        int dir;
        QByteArray name; // relative to `dir`, or a full host path with AT_FDCWD
        bool inFolder;   // an entry of this engine's folder
        At at() const { return {dir, name.constData()}; }
    };
    Side sideOf(const EntryPath& entry) const;
    Side sibling(const EntryPath& of, const QByteArray& hostName) const;
    bool reachesThisFolder(const EntryPath& entry) const;
    // `caseAlone`: a change of letter case on a volume known to ignore case.
    Result<> throughTransit(const Side& fromSide, const Side& toSide, const EntryPath& home, const QString& carried,
                            bool caseAlone = false);
    bool driveNotReady() const;
    int folderGone() const;
    FileError explained(const FileError& error, const Side& from, bool direct) const;

    const DriveTable& m_drives;
    DrivePath m_folder;
    QByteArray m_host;
    int m_fd = -1;
    struct stat m_identity {};
    CaseIndex m_index;
    bool m_indexed = false;     // the index holds the folder's names; else the host is left to judge
    bool m_ignoresCase = false; // learned: a change of case alone is refused as taken here
    RenameLadder m_ladder;
    QSet<QByteArray> m_spellings; // new names of case changes to look up in finish()
};
