// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TestVolume.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

// A volume that lies as network shares and FUSE drivers do: lyingfs (lyingfs.py beside this
// file), a pass-through file system over a folder of its own, mounted in a temporary folder.
// Its modes, as lyingfs.py names them ("no-links,unlink-enoent", "eio-at=rename:2", ...), are
// given at the start or changed while it is mounted; without modes it lies only in lacking
// RENAME_NOREPLACE. Needs root, /dev/fuse and python3-fusepy; without them it tells why it is not
// there. Whatever happens to the test, it is unmounted and its process ended when the object
// goes (and lyingfs unmounts itself when the test process dies).
class LyingVolume final : public TestVolume {
public:
    // Cached: the kernel keeps entries and attributes for its default time, as for sshfs, SMB and
    // MTP; else it asks the volume each time.
    enum class Cache { None, Default };
    explicit LyingVolume(const QString& modes = QString(), Cache cache = Cache::None);
    ~LyingVolume() override;

    // The folder behind the mount: the files as they really are, whatever the volume says.
    QString backing() const { return workPath(QStringLiteral("backing")); }
    // The backing path of a host path on the mount.
    QString backingOf(const QString& mounted) const;

    // Replaces the modes ("" for none) and starts the call counts of "eio-at" again; false, with a
    // warning, when lyingfs does not take them.
    [[nodiscard]] bool setModes(const QString& modes);
    // Lets the reads that "block-read" holds go on.
    [[nodiscard]] bool releaseReads();
    // How many reads "block-read" holds now; -1 when the volume does not answer.
    int blockedReads() const;

    // The modes in force while it lives; none again when it goes. Made after the fixture whose
    // files lie on the volume, so that they are made and removed on an honest one.
    class Lies {
    public:
        Lies(LyingVolume& volume, const QString& modes);
        ~Lies();
        Lies(const Lies&) = delete;
        Lies& operator=(const Lies&) = delete;
        // Whether lyingfs took the modes.
        bool taken() const { return m_taken; }

    private:
        LyingVolume& m_volume;
        bool m_taken;
    };

private:
    [[nodiscard]] bool control(const QByteArray& command);
    QString controlFile() const { return mountPoint() + QStringLiteral("/.lyingfs-control"); }

    QProcess m_lyingfs;
};
