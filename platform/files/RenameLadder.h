// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

// One end of a rename: a name relative to a folder held open, or a full host path with AT_FDCWD.
struct At {
    int dir;
    const char* name;
};

// The ways of renaming without replacing, each tried only where the volume refuses the one
// before, and never a step that can remove the last name of a file:
// - atomic: renameat2 with RENAME_NOREPLACE (local file systems);
// - linked: a hard link under the new name, then the old name unlinked (NFS, ntfs-3g, sshfs
//   with its hard-link extension, and FUSE volumes without the flag);
// - claimed: the new name created empty with O_CREAT | O_EXCL, which fails on every volume when
//   the name exists, and the file renamed over that claim (FUSE drivers of FAT and exFAT, sshfs
//   without hard links). A crash in between leaves an empty file under the new name, never a lost
//   one.
// The volumes that take the linked or the claimed way are the ones that answer success for
// nothing now and then, so there the result is looked at: the new name there, the old one gone.
// One ladder serves one batch: what a volume refused once is not asked again.
class RenameLadder {
public:
    enum class Way { Atomic, Linked, Claimed };

    // 58 when the new name is taken (the caller decides whether it is the old entry itself);
    // 75 for a rename the volume reported done that did not happen; other errors by their errno.
    Result<Way> move(At from, At to);

private:
    Result<Way> linked(At from, At to);
    Result<Way> claimed(At from, At to);

    bool m_noReplace = true; // the volume has not refused RENAME_NOREPLACE yet
    bool m_links = true;     // nor hard links
};
