// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QTemporaryDir>

// A small real file system on a loop device, mounted in a temporary folder the way users get
// their sticks and disks: exFAT through its FUSE driver, NTFS through ntfs-3g, FAT through fusefat. Whatever happens
// to the test, the volume is unmounted and the loop device detached when the object goes.
// Needs root, loop devices, /dev/fuse and the tools; without them it tells why it is not there.
// fusefat spins, and blocks its caller, on a plain rename that changes a name's case alone: the
// program never makes one (it goes through a temporary name), and a regression shows as a hang.
class LoopVolume {
public:
    enum class Kind { ExFat, Ntfs, Fat };

    // Formatted with `label` when one is given, mounted on `mountPoint` (made when missing) or else
    // on a folder of its own.
    explicit LoopVolume(Kind kind, int megabytes = 16, const QString& label = QString(),
                        const QString& mountPoint = QString());
    ~LoopVolume();
    LoopVolume(const LoopVolume&) = delete;
    LoopVolume& operator=(const LoopVolume&) = delete;

    bool isMounted() const { return m_mounted; }
    // Why the volume is not mounted; empty when it is.
    const QString& whyNot() const { return m_whyNot; }
    const QString& mountPoint() const { return m_mountPoint; }
    static QString name(Kind kind);

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);
    void tearDown();

    QTemporaryDir m_work; // the image, and the mount point unless one is given
    QString m_mountPoint;
    QString m_device; // /dev/loopN while attached
    bool m_mounted = false;
    QString m_whyNot;
};
