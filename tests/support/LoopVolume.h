// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TestVolume.h"

#include <QString>

// A small real file system on a loop device, mounted in a temporary folder the way users get
// their sticks and disks: exFAT through its FUSE driver, NTFS through ntfs-3g, FAT through fusefat. Whatever happens
// to the test, the volume is unmounted and the loop device detached when the object goes.
// Needs root, loop devices, /dev/fuse and the tools; without them it tells why it is not there.
// fusefat spins, and blocks its caller, on a plain rename that changes a name's case alone: the
// program never makes one (it goes through a temporary name), and a regression shows as a hang.
class LoopVolume final : public TestVolume {
public:
    enum class Kind { ExFat, Ntfs, Fat };

    explicit LoopVolume(Kind kind, int megabytes = 16);
    ~LoopVolume() override;

    // Kills the FUSE driver this volume was mounted with, as a crash of the driver would; true once
    // the mount answers as a volume whose driver is gone. The volume is still unmounted at the end.
    bool killDriver();

    static QString name(Kind kind);

private:
    void tearDown();

    QString m_device; // /dev/loopN while attached
};
