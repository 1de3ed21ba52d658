// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DriveTable.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <vector>

// The pieces the drive table is built and kept up to date from: reading the host's volumes, and
// the choice and lettering of drives, which can be tested on made-up volumes.

// Where the host tells of its volumes. Tests point these at files of their own.
struct HostSources {
    QString mountTable = QStringLiteral("/proc/self/mountinfo");
    QString fstab = QStringLiteral("/etc/fstab");
    QString labels = QStringLiteral("/dev/disk/by-label"); // udev's links, absent without udev
};

// Whether a user would see a volume mounted there as a drive of its own: under /media,
// /run/media or /mnt.
bool isUserVolumeRoot(const QString& rootPath);

// The mount points of fstab entries that are mounted only on request ("noauto") and that a user
// would see, with the octal escapes of fstab undone. Comments and malformed lines are skipped.
std::vector<HostVolume> noautoVolumesOfFstab(const QByteArray& fstab);

// The volumes of a mount table (/proc/self/mountinfo, or a file in fstab's form) that a user
// would see, each with the device or source it was mounted from and no label. A mount point
// listed twice gives the later mount, the one on top.
std::vector<HostVolume> mountedVolumesOf(const QString& mountTable);

// The label of the volume on a device: its name in udev's by-label folder where udev made one,
// else what libblkid reads from the device itself (where it is a block device this user may
// read). Empty when neither tells.
QString volumeLabel(const QString& device, const QString& byLabelFolder);

// The host's volumes now, mounted and fstab's "noauto" ones, with their labels. A volume that a
// listed drive shows mounted from the same device keeps that drive's label: no device is read
// again at every change of the mount table.
std::vector<HostVolume> hostVolumes(const HostSources& sources, const std::vector<Drive>& listed);

// The drives after the host's volumes changed (DriveTable::follow): drive C as it was, a listed
// drive whose root is among `volumes` with its letter and the volume's state, a listed drive
// whose root is not there left out unless its letter is `inUse` (then kept, not mounted and
// gone), and each new root in the order of the root paths with the lowest free letter from D;
// those beyond Z are left out. A root listed twice keeps its mounted entry. Ordered by letter.
std::vector<Drive> followVolumes(const std::vector<Drive>& listed, std::vector<HostVolume> volumes, QChar inUse);

// Drive C for "/", then the user volumes from D on in the order of their root paths.
std::vector<Drive> drivesOfVolumes(std::vector<HostVolume> volumes);
