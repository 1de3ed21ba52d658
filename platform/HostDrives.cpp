// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostDrives.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include <mntent.h>

// Turns volume descriptions into lettered drives without asking the host anything or keeping state
// between calls. The fstab reader yields its entries as unmounted volumes without a label, the
// same type the lettering step takes, so both kinds can go into one list. Both steps filter
// through the same path test, and the lettering step cleans, filters, sorts and removes duplicates
// before it gives out letters.
bool isUserVolumeRoot(const QString& rootPath)
{
    if (!rootPath.startsWith(QLatin1Char('/')))
        return false;
    const QString clean = QDir::cleanPath(rootPath);
    for (const QLatin1String base : {QLatin1String("/media"), QLatin1String("/run/media"), QLatin1String("/mnt")}) {
        // The base itself counts too. Past that test a path starting with the base is longer than
        // it, so at() stays in range; the slash check turns down "/mnt2".
        if (clean == base || (clean.startsWith(base) && clean.at(base.size()) == QLatin1Char('/')))
            return true;
    }
    return false;
}

std::vector<HostVolume> noautoVolumesOfFstab(const QByteArray& fstab)
{
    // getmntent reads the text as mount does: comments, blanks and "\040" escapes included.
    std::vector<HostVolume> volumes;
    if (fstab.isEmpty())
        return volumes;
    QByteArray text = fstab; // fmemopen wants a buffer it may read as its own
    const std::unique_ptr<FILE, int (*)(FILE*)> file(::fmemopen(text.data(), size_t(text.size()), "r"), ::endmntent);
    if (!file)
        return volumes;
    mntent entry;
    std::array<char, 4096> buffer;
    while (::getmntent_r(file.get(), &entry, buffer.data(), int(buffer.size()))) {
        if (!::hasmntopt(&entry, "noauto"))
            continue;
        // The entry's strings point into `buffer`, which the next getmntent_r call overwrites, so
        // the path is copied out here.
        const QString mountPoint = QDir::cleanPath(QFile::decodeName(entry.mnt_dir));
        if (isUserVolumeRoot(mountPoint))
            volumes.push_back({mountPoint, QString(), false});
    }
    return volumes;
}

std::vector<Drive> drivesOfVolumes(std::vector<HostVolume> volumes)
{
    for (HostVolume& volume : volumes)
        volume.rootPath = QDir::cleanPath(volume.rootPath);
    std::erase_if(volumes, [](const HostVolume& volume) { return !isUserVolumeRoot(volume.rootPath); });
    // Mounted entries first within one root, so that the duplicate left out is the fstab one.
    std::stable_sort(volumes.begin(), volumes.end(), [](const HostVolume& a, const HostVolume& b) {
        if (a.rootPath != b.rootPath)
            return a.rootPath < b.rootPath;
        return a.mounted && !b.mounted;
    });
    // std::unique compares neighbours only and keeps the first, so it relies on the sort above.
    volumes.erase(std::unique(volumes.begin(), volumes.end(),
                              [](const HostVolume& a, const HostVolume& b) { return a.rootPath == b.rootPath; }),
                  volumes.end());

    std::vector<Drive> drives{Drive{QLatin1Char('C'), QStringLiteral("/"), QString(), true}};
    char16_t letter = u'D';
    for (const HostVolume& volume : volumes) {
        // D to Z letters 23 volumes; the 24th ends the loop.
        if (letter > u'Z')
            break;
        drives.push_back(Drive{QChar(letter++), volume.rootPath, volume.label, volume.mounted});
    }
    return drives;
}
