// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DriveTable.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The pieces DriveTable::fromHost() is built from, apart from the host calls, so that the choice
// and lettering of drives can be tested on made-up volumes.

// A volume the host knows of: where it is (or would be) mounted and its label.
struct HostVolume {
    QString rootPath;
    QString label;
    bool mounted = true;
};

// Whether a user would see a volume mounted there as a drive of its own: under /media,
// /run/media or /mnt.
bool isUserVolumeRoot(const QString& rootPath);

// The mount points of fstab entries that are mounted only on request ("noauto") and that a user
// would see, with the octal escapes of fstab undone. Comments and malformed lines are skipped.
std::vector<HostVolume> noautoVolumesOfFstab(const QByteArray& fstab);

// Drive C for "/", then the user volumes from D on in the order of their root paths; a root
// listed twice keeps its mounted entry. Volumes beyond Z are left out.
std::vector<Drive> drivesOfVolumes(std::vector<HostVolume> volumes);
