#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A pass-through FUSE file system over a backing folder that lies the way real volumes do.

    lyingfs.py [--cached] BACKING MOUNTPOINT [MODES]

MODES is a comma-separated list (see Modes). It runs in the foreground until unmounted, or until
the process that started it is gone (a crashed test must not leave a mount behind). While mounted,
writing a line of modes to MOUNTPOINT/.lyingfs-control replaces the modes and restarts the call
counts; writing "release" lets blocked reads go on. Reading the file tells "blocked N", the
number of reads waiting. The control file is no entry of the backing folder and never lies.

The kernel is made to ask each time (no entry, attribute or negative caching) so that every lie
reaches the program. With --cached the kernel keeps entries and attributes for its default second,
as it does for sshfs, SMB and MTP through FUSE: a look right after a call may then be answered from
what the kernel learnt before the call, not from the volume. This file system is libfuse 2 based (fusepy), and such a file system never
sees rename flags: the kernel answers EINVAL itself to renameat2 with RENAME_NOREPLACE, as it does
for NFS, ntfs-3g, exfat-fuse and sshfs. So "no RENAME_NOREPLACE" is always on; plain rename works.
"""

import errno
import fnmatch
import os
import subprocess
import sys
import threading
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's name for it
except ImportError:
    try:
        from fuse import FUSE, FuseOSError, Operations  # the name pip gives the same library
    except ImportError:
        sys.exit("python3-fusepy is not installed (scripts/setup installs it)")

CONTROL = "/.lyingfs-control"
INTRUDER = b"written by another program\n"
ONE_INODE = 4242


# Whether the last part of `path` matches the glob `pattern`; no pattern, or no path, matches nothing.
def named(path, pattern):
    return bool(pattern) and isinstance(path, str) and fnmatch.fnmatchcase(path.rpartition("/")[2], pattern)


class Modes:
    """The lies in force. Each flag is named as on the command line."""

    FLAGS = {
        # renameat2 with RENAME_NOREPLACE fails with EINVAL: NFS, ntfs-3g, exfat-fuse, sshfs. Always
        # so here (see above); the flag only says it.
        "no-noreplace",
        # link() fails with EPERM: exFAT, FAT and sshfs without the hard-link extension.
        "no-links",
        # unlink removes the entry, then answers ENOENT: NFS, whose retried REMOVE finds the name
        # gone that the first one removed.
        "unlink-enoent",
        # unlink removes the entry, then answers EIO: sshfs when the connection drops after the
        # server acted, SMB and MTP through FUSE.
        "unlink-eio",
        # rename renames, then answers EIO: the same, for a rename.
        "rename-eio",
        # Once unlink-eio, rename-eio or done-eio has answered, every getattr answers EIO too, up to
        # and with the next readdir: the connection is back only after the look that follows the
        # failed call.
        "look-eio",
        # link makes the new name and answers success; the name is gone once the kernel has looked
        # at it (as libfuse does right after a link): a volume that loses what it just made.
        "link-vanishes",

        # Every file and link shows one inode number: FUSE drivers that hash or make up inode
        # numbers, 9p shares spanning several disks. Folders keep theirs.
        "same-inode",
        # rename answers success and changes nothing: broken FUSE drivers and cloud mounts.
        "rename-noop",
        # Names are looked up without regard to letter case (simple case folding, character by
        # character) and keep the case they were given: exFAT, FAT, SMB shares of such disks.
        "case-insensitive",
    }

    def __init__(self, text=""):
        self.flags = set()
        # "eio-at=OP:N": the N-th call of operation OP (fusepy's names: rename, link, unlink, create,
        # open, read, getattr, ...) fails with EIO and does nothing: a stick pulled or a connection
        # dropped at that moment. Repeated for more calls.
        self.eio_at = {}
        # "eio-on=OP:GLOB": every call of OP on a name matching GLOB (the new name of a rename or
        # link) fails with EIO, however often it is tried: a bad sector, a server that refuses one
        # name.
        self.eio_on = {}
        # "slow-on=OP:GLOB": every call of OP on a name matching GLOB (as for eio-on) takes a
        # second before it runs: a share over a slow link, a stick's worn flash.
        self.slow_on = {}
        # "done-eio=OP:GLOB": every call of OP (unlink, rename, link) on a name matching GLOB (the
        # new name of a rename or link) does what it was asked, then answers EIO.
        self.done_eio = {}
        # "rename-mangles=GLOB": a rename onto a name matching GLOB puts the file under another
        # spelling of it (NAME~1) and answers success, as name mangling does: the new name never
        # appears.
        self.mangles = None
        # "block-read=GLOB": reads of names matching GLOB wait until "release": a share whose
        # server stopped answering, a disk spinning up.
        self.block_read = None
        # "intrude=NAME": another program (a sync client, a download) makes a file NAME just before
        # the first call that would make or take that name (create, mknod, mkdir, link, rename,
        # symlink), once.
        self.intrude = None
        for word in filter(None, (w.strip() for w in text.split(","))):
            key, _, value = word.partition("=")
            if word in self.FLAGS:
                self.flags.add(word)
            elif key == "eio-at" and value.rpartition(":")[2].isdigit():
                op, _, n = value.rpartition(":")
                self.eio_at.setdefault(op, set()).add(int(n))
            elif key == "eio-on" and ":" in value:
                op, _, pattern = value.partition(":")
                self.eio_on[op] = pattern
            elif key == "slow-on" and ":" in value:
                op, _, pattern = value.partition(":")
                self.slow_on[op] = pattern
            elif key == "done-eio" and ":" in value:
                op, _, pattern = value.partition(":")
                self.done_eio[op] = pattern
            elif key == "rename-mangles" and value:
                self.mangles = value
            elif key == "block-read" and value:
                self.block_read = value
            elif key == "intrude" and value:
                self.intrude = value
            else:
                raise ValueError("unknown mode: " + word)

    def __contains__(self, flag):
        return flag in self.flags


def folded(name):
    return "".join(c.casefold() if len(c.casefold()) == 1 else c for c in name)


class LyingFS(Operations):
    use_ns = True

    def __init__(self, root, modes):
        self.root = os.path.realpath(root)
        self.mutex = threading.Lock()
        self.released = threading.Event()
        self.blocked = 0
        self.lied = False  # unlink-eio or rename-eio has answered
        self.vanishing = set()
        self.set_modes(modes)

    def set_modes(self, text):
        modes = Modes(text)
        with self.mutex:
            self.modes = modes
            self.calls = {}
            self.lied = False
            self.vanishing = set()
            self.released.clear()

    def __call__(self, op, path=None, *args):
        if path == CONTROL:
            return getattr(self, "control_" + op, self.control_other)(*args)
        target = args[0] if op == "rename" else path  # the new name; fusepy gives link (new, old)
        with self.mutex:
            n = self.calls[op] = self.calls.get(op, 0) + 1
            if n in self.modes.eio_at.get(op, ()) or named(target, self.modes.eio_on.get(op)):
                raise FuseOSError(errno.EIO)
            if self.lied and "look-eio" in self.modes and op in ("getattr", "readdir"):
                self.lied = op != "readdir"
                raise FuseOSError(errno.EIO)
            slow = named(target, self.modes.slow_on.get(op))
        if slow:
            time.sleep(1)
        return getattr(self, op)(path, *args)

    # Answers EIO for a call that did what it was asked.
    def lie(self):
        with self.mutex:
            self.lied = True
        raise FuseOSError(errno.EIO)

    # The same, where "done-eio" names the call and the name.
    def lie_if_told(self, op, name):
        if named(name, self.modes.done_eio.get(op)):
            self.lie()

    # The backing path of an entry; with case-insensitive names, each part is the existing entry
    # that matches it in any case, else the part as given (a new name keeps its case).
    def real(self, path):
        current = self.root
        for part in filter(None, path.split("/")):
            candidate = os.path.join(current, part)
            if "case-insensitive" in self.modes and not os.path.lexists(candidate):
                try:
                    names = os.listdir(current)
                except OSError:
                    names = []
                match = next((n for n in names if folded(n) == folded(part)), None)
                if match is not None:
                    candidate = os.path.join(current, match)
            current = candidate
        return current

    # The backing path a new entry would take: its folder resolved, its name as given.
    def fresh(self, path):
        head, _, name = path.rpartition("/")
        return os.path.join(self.real(head), name)

    def taken(self, path):
        return os.path.lexists(self.real(path))

    def intrude(self, path):
        name = path.rpartition("/")[2]
        with self.mutex:
            target = self.modes.intrude
            if target is None or not (name == target or ("case-insensitive" in self.modes and
                                                         folded(name) == folded(target))):
                return
            self.modes.intrude = None
        if not self.taken(path):
            with open(self.fresh(path), "xb") as intruder:
                intruder.write(INTRUDER)

    def attrs(self, real):
        st = os.lstat(real)
        keys = ("st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime_ns", "st_mtime_ns",
                "st_ctime_ns", "st_ino")
        found = {key.replace("_ns", ""): getattr(st, key) for key in keys}
        if "same-inode" in self.modes and not os.path.isdir(real):
            found["st_ino"] = ONE_INODE
        return found

    def getattr(self, path, fh=None):
        real = self.real(path)
        found = self.attrs(real)
        with self.mutex:
            vanish = path in self.vanishing
            self.vanishing.discard(path)
        if vanish:
            os.unlink(real)
        return found

    def readdir(self, path, fh):
        real = self.real(path)
        names = [n for n in os.listdir(real) if not (path == "/" and "/" + n == CONTROL)]
        entries = [(".", None, 0), ("..", None, 0)]
        for name in names:
            try:
                entries.append((name, self.attrs(os.path.join(real, name)), 0))
            except OSError:
                pass  # gone meanwhile
        return entries

    def readlink(self, path):
        return os.readlink(self.real(path))

    def statfs(self, path):
        st = os.statvfs(self.real(path))
        return {key: getattr(st, key) for key in ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail",
                                                   "f_ffree", "f_files", "f_flag", "f_frsize", "f_namemax")}

    def chmod(self, path, mode):
        os.chmod(self.real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self.real(path), uid, gid, follow_symlinks=False)

    def utimens(self, path, times=None):
        if times is None:
            os.utime(self.real(path), follow_symlinks=False)
        else:
            os.utime(self.real(path), ns=times, follow_symlinks=False)

    def truncate(self, path, length, fh=None):
        os.truncate(fh.fh if fh is not None else self.real(path), length)

    def mknod(self, path, mode, dev):
        self.intrude(path)
        if self.taken(path):
            raise FuseOSError(errno.EEXIST)
        os.mknod(self.fresh(path), mode, dev)

    def mkdir(self, path, mode):
        self.intrude(path)
        if self.taken(path):
            raise FuseOSError(errno.EEXIST)
        os.mkdir(self.fresh(path), mode)

    def rmdir(self, path):
        os.rmdir(self.real(path))

    def symlink(self, target, source):
        self.intrude(target)
        if self.taken(target):
            raise FuseOSError(errno.EEXIST)
        os.symlink(source, self.fresh(target))

    def unlink(self, path):
        os.unlink(self.real(path))
        if "unlink-enoent" in self.modes:
            raise FuseOSError(errno.ENOENT)
        if "unlink-eio" in self.modes:
            self.lie()
        self.lie_if_told("unlink", path)

    def link(self, target, source):
        if "no-links" in self.modes:
            raise FuseOSError(errno.EPERM)
        self.intrude(target)
        if self.taken(target):
            raise FuseOSError(errno.EEXIST)
        os.link(self.real(source), self.fresh(target))
        if "link-vanishes" in self.modes:
            with self.mutex:
                self.vanishing.add(target)
        self.lie_if_told("link", target)

    def rename(self, old, new):
        if "rename-noop" in self.modes:
            return
        self.intrude(new)
        if named(new, self.modes.mangles):
            new += "~1"
        real_old, real_new = self.real(old), self.real(new)
        if real_new == real_old or not os.path.lexists(real_new):
            real_new = self.fresh(new)  # a new name, or the old entry in another case: as given
        os.rename(real_old, real_new)
        if real_new != self.fresh(new):
            os.rename(real_new, self.fresh(new))  # replaced another entry: spelled as given
        if "rename-eio" in self.modes:
            self.lie()
        self.lie_if_told("rename", new)

    def open_file(self, real, fi, flags, mode=0o644):
        fi.fh = os.open(real, flags, mode)
        if named(real, self.modes.block_read):
            fi.direct_io = 1  # every read reaches read() below, none is served from the page cache
        return 0

    def open(self, path, fi):
        return self.open_file(self.real(path), fi, fi.flags)

    def create(self, path, mode, fi):
        self.intrude(path)
        if self.taken(path):
            if fi.flags & os.O_EXCL:
                raise FuseOSError(errno.EEXIST)
            return self.open_file(self.real(path), fi, fi.flags & ~os.O_CREAT)
        return self.open_file(self.fresh(path), fi, fi.flags | os.O_CREAT, mode)

    def read(self, path, size, offset, fi):
        if named(path, self.modes.block_read):
            with self.mutex:
                self.blocked += 1
            self.released.wait()
            with self.mutex:
                self.blocked -= 1
        return os.pread(fi.fh, size, offset)

    def write(self, path, data, offset, fi):
        return os.pwrite(fi.fh, data, offset)

    def flush(self, path, fi):
        return 0

    def fsync(self, path, datasync, fi):
        os.fsync(fi.fh)

    def release(self, path, fi):
        os.close(fi.fh)

    def destroy(self, path):
        self.released.set()  # no read waits on an unmounted volume

    # The control file: a regular file of its own, outside the lies.
    def control_getattr(self, fh=None):
        now = time.time_ns()
        return {"st_mode": 0o100600, "st_nlink": 1, "st_size": 0, "st_atime": now, "st_mtime": now,
                "st_ctime": now, "st_ino": 1}

    def control_open(self, fi):
        fi.direct_io = 1
        return 0

    def control_write(self, data, offset, fi):
        text = data.decode().strip()
        try:
            if text == "release":
                self.released.set()
            else:
                self.set_modes(text)
        except ValueError:
            raise FuseOSError(errno.EINVAL)
        return len(data)

    def control_read(self, size, offset, fi):
        with self.mutex:
            return ("blocked %d\n" % self.blocked).encode()[offset:offset + size]

    def control_other(self, *args):
        raise FuseOSError(errno.ENOTSUP)

    def control_nothing(self, *args):
        return 0

    control_truncate = control_flush = control_release = control_utimens = control_access = control_nothing


def watch_parent(mountpoint):
    # Reparented means the process that mounted us is gone: unmount lazily, which ends FUSE().
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    if subprocess.call(["fusermount3", "-uz", mountpoint], stderr=subprocess.DEVNULL) != 0:
        subprocess.call(["umount", "-l", mountpoint], stderr=subprocess.DEVNULL)


def main():
    arguments = sys.argv[1:]
    cached = arguments[:1] == ["--cached"]
    if cached:
        arguments = arguments[1:]
    if len(arguments) not in (2, 3):
        sys.exit(__doc__)
    backing, mountpoint = arguments[0], arguments[1]
    try:
        operations = LyingFS(backing, arguments[2] if len(arguments) == 3 else "")
    except ValueError as error:
        sys.exit(str(error))
    threading.Thread(target=watch_parent, args=(mountpoint,), daemon=True).start()
    timeouts = {} if cached else {"attr_timeout": 0, "entry_timeout": 0, "negative_timeout": 0, "ac_attr_timeout": 0}
    FUSE(operations, mountpoint, raw_fi=True, foreground=True, use_ino=True, hard_remove=True, fsname="lyingfs",
         subtype="lyingfs", **timeouts)


if __name__ == "__main__":
    main()
