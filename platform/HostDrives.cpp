// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostDrives.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>

namespace {
// fstab writes blanks and backslashes in its fields as "\040", "\011", "\134".
QByteArray unescapeFstabField(const QByteArray& field)
{
    QByteArray result;
    result.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) {
            return at < field.size() && field.at(at) >= '0' && field.at(at) <= '7';
        };
        if (field.at(i) == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            const int value = (field.at(i + 1) - '0') * 64 + (field.at(i + 2) - '0') * 8 + (field.at(i + 3) - '0');
            if (value > 0 && value < 256) {
                result += char(value);
                i += 3;
                continue;
            }
        }
        result += field.at(i);
    }
    return result;
}
} // namespace

bool isUserVolumeRoot(const QString& rootPath)
{
    if (!rootPath.startsWith(QLatin1Char('/')))
        return false;
    const QString clean = QDir::cleanPath(rootPath);
    for (const QLatin1String base : {QLatin1String("/media"), QLatin1String("/run/media"), QLatin1String("/mnt")}) {
        if (clean == base || (clean.startsWith(base) && clean.at(base.size()) == QLatin1Char('/')))
            return true;
    }
    return false;
}

std::vector<HostVolume> noautoVolumesOfFstab(const QByteArray& fstab)
{
    std::vector<HostVolume> volumes;
    for (const QByteArray& line : fstab.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QList<QByteArray> fields = trimmed.simplified().split(' ');
        if (fields.size() < 4)
            continue;
        if (!fields.at(3).split(',').contains("noauto"))
            continue;
        const QString mountPoint = QDir::cleanPath(QFile::decodeName(unescapeFstabField(fields.at(1))));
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
    volumes.erase(std::unique(volumes.begin(), volumes.end(),
                              [](const HostVolume& a, const HostVolume& b) { return a.rootPath == b.rootPath; }),
                  volumes.end());

    std::vector<Drive> drives{Drive{QLatin1Char('C'), QStringLiteral("/"), QString(), true}};
    char16_t letter = u'D';
    for (const HostVolume& volume : volumes) {
        if (letter > u'Z')
            break;
        drives.push_back(Drive{QChar(letter++), volume.rootPath, volume.label, volume.mounted});
    }
    return drives;
}
