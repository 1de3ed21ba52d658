// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <optional>

#include <sys/stat.h>

// One end of a rename: a name relative to a folder held open (it may hold one slash: an entry of a
// transit folder), or a full host path with AT_FDCWD.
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
//   the name exists, marked with the claim's time, and the file renamed over that claim (FUSE
//   drivers of FAT and exFAT, sshfs without hard links).
// Where the volume refuses the atomic way, a rename is journaled: the file first goes to a transit
// name of the program's own (enter), then from there to its new name (settle), so that whatever
// a crash interrupts, the next read of the folder can tell what was under way and finish it.
//
// The volumes that take the linked or the claimed way are the ones that answer success for
// nothing now and then, so there the result is looked at: the new name there, the old one gone.
// After a call that failed, a look at a name may come from the kernel's cache (FUSE, NFS, SMB):
// no name is removed then unless a fresh read of the folder's entries, which goes to the driver,
// shows it safe; otherwise every name is kept (a spare link or an empty claim is harmless) and the
// rename reports 75. One ladder serves one batch: what a volume refused once is not asked again.
class RenameLadder {
public:
    enum class Way { Atomic, Linked, Claimed };

    // The atomic way alone; nullopt where the volume refuses it (the caller journals the rename).
    // 58 when the new name is taken (the caller decides whether it is the old entry itself).
    std::optional<Result<>> atomic(At from, At to);

    // The first step of a journaled rename: onto `transit`, a name of the program's own that the
    // caller knows free (a plain rename, which nothing but this program makes such a name for).
    // 75 when the volume reports it done and it did not happen. Without `look`, the caller's next
    // step looks for it: a change of case alone on a volume that ignores case, whose new spelling
    // cannot be claimed nor linked while the old entry is still there.
    Result<> enter(At from, At transit, bool look = true);
    // The second step, or a way back: from a transit name onto `to` without replacing it. 58 when
    // `to` is taken; 75 for a rename the volume reported done that did not happen, and where its
    // outcome cannot be known (the file is then under one of the two names, maybe both).
    Result<Way> settle(At transit, At to);

    // Whether the last enter() or settle() failed without knowing what the volume did: the file
    // may be under either name, or both, and no way back is tried.
    bool unsure() const { return m_unsure; }

    // Whether the entry is an empty regular file marked as a claim (not following a link).
    static bool isClaim(At at);

private:
    static bool statClaim(At at, bool fresh, struct statx& info);
    static bool isClaim(const struct statx& info);
    static bool holdsFile(At at);
    Result<Way> linked(At from, At to);
    Result<Way> claimed(At from, At to);

    bool m_noReplace = true; // the volume has not refused RENAME_NOREPLACE yet
    bool m_links = true;     // nor hard links
    bool m_unsure = false;
};
