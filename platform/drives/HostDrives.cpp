// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostDrives.h"

#include "Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>

#include <blkid/blkid.h>
#include <libmount/libmount.h>
#include <mntent.h>
#include <sys/stat.h>

// Turns what the host says about its volumes into the lettered drives of the table. The mount
// table and fstab are each read into a list of volumes under the user mount folders, and
// hostVolumes joins the two lists, reading a label only for a mounted volume that no listed drive
// already shows. followVolumes then works on that list and the old drives alone, without touching
// the host, and decides which letters stay, go or are given out. drivesOfVolumes is the same step
// started from drive C by itself.
bool isUserVolumeRoot(const QString& rootPath)
{
    if (!rootPath.startsWith(QLatin1Char('/')))
        return false;
    // Cleaning first resolves ".." and drops a trailing slash, so "/media/../etc" is judged as
    // "/etc" and refused.
    const QString clean = QDir::cleanPath(rootPath);
    for (const QLatin1String base : {QLatin1String("/media"), QLatin1String("/run/media"), QLatin1String("/mnt")}) {
        // The character after the base must be a slash: "/mnt/usb" passes, "/mnt2" does not. The
        // equality test comes first, so at() is reached only when the text is longer than the
        // base.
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
    // The stream reads from `text`, which is declared earlier and so outlives it.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(::fmemopen(text.data(), size_t(text.size()), "r"), ::endmntent);
    if (!file)
        return volumes;
    mntent entry;
    std::array<char, 4096> buffer;
    // The strings in `entry` point into `buffer` and are overwritten by the next call, so the
    // mount point is decoded into a QString within the same round.
    while (::getmntent_r(file.get(), &entry, buffer.data(), int(buffer.size()))) {
        if (!::hasmntopt(&entry, "noauto"))
            continue;
        const QString mountPoint = QDir::cleanPath(QFile::decodeName(entry.mnt_dir));
        if (isUserVolumeRoot(mountPoint))
            volumes.push_back({mountPoint, QString(), false});
    }
    return volumes;
}

std::vector<HostVolume> mountedVolumesOf(const QString& mountTable)
{
    // libmount reads the kernel's table as mount itself does, escapes and optional fields included.
    std::vector<HostVolume> volumes;
    // A table that cannot be read gives an empty list, just as a host without user volumes does.
    const std::unique_ptr<libmnt_table, void (*)(libmnt_table*)> table(
        ::mnt_new_table_from_file(QFile::encodeName(mountTable).constData()), ::mnt_unref_table);
    const std::unique_ptr<libmnt_iter, void (*)(libmnt_iter*)> next(::mnt_new_iter(MNT_ITER_FORWARD), ::mnt_free_iter);
    if (!table || !next)
        return volumes;
    libmnt_fs* fs = nullptr;
    // Both the end of the table and an error return non-zero and end the loop. `fs` belongs to the
    // table, so its strings are copied.
    while (::mnt_table_next_fs(table.get(), next.get(), &fs) == 0) {
        const char* target = ::mnt_fs_get_target(fs);
        if (!target)
            continue;
        const QString root = QDir::cleanPath(QFile::decodeName(target));
        if (!isUserVolumeRoot(root))
            continue;
        const char* source = ::mnt_fs_get_source(fs);
        HostVolume volume{root, QString(), true, source ? QFile::decodeName(source) : QString()};
        const auto earlier = std::find_if(volumes.begin(), volumes.end(),
                                          [&](const HostVolume& listed) { return listed.rootPath == root; });
        // Replacing in place lets the later mount win while each root stays in the list once.
        if (earlier != volumes.end())
            *earlier = std::move(volume);
        else
            volumes.push_back(std::move(volume));
    }
    return volumes;
}

namespace {
// udev writes the bytes of a label that are unsafe in a file name as "\xNN".
QString decodeUdevName(const QString& name)
{
    // The cast matters for bytes above 0x7F, which are negative where char is signed and not valid
    // input for isxdigit.
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    const QByteArray encoded = QFile::encodeName(name);
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        // "My\x20Disk" becomes "My Disk": the two digits give one byte and `i` skips the rest of
        // the escape. An incomplete escape is kept literally. Bytes are gathered before decoding
        // because one UTF-8 character may span several escapes, as in "\xc3\xa9".
        if (i + 3 < encoded.size() && encoded.at(i) == '\\' && encoded.at(i + 1) == 'x' && isHex(encoded.at(i + 2)) &&
            isHex(encoded.at(i + 3))) {
            bytes.append(QByteArray::fromHex(encoded.mid(i + 2, 2)));
            i += 3;
        } else {
            bytes.append(encoded.at(i));
        }
    }
    return QString::fromUtf8(bytes);
}

QString labelOfByLabelLink(const QString& canonicalDevice, const QString& byLabelFolder)
{
    // QDir::System is needed because the links lead to device nodes, which are neither files nor
    // folders.
    const QFileInfoList links =
        QDir(byLabelFolder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (link.canonicalFilePath() == canonicalDevice)
            return decodeUdevName(link.fileName());
    }
    return QString();
}

QString labelReadFromDevice(const QString& device)
{
    const QByteArray path = QFile::encodeName(device);
    struct stat info;
    if (::stat(path.constData(), &info) != 0 || !S_ISBLK(info.st_mode))
        return QString(); // a FUSE source name or a network share: nothing to read a label from
    // Opened read-only and without waiting; the superblock's label is all that is read.
    const std::unique_ptr<blkid_struct_probe, void (*)(blkid_probe)> probe(
        ::blkid_new_probe_from_filename(path.constData()), ::blkid_free_probe);
    if (!probe)
        return QString();
    ::blkid_probe_enable_superblocks(probe.get(), 1);
    ::blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL);
    // Points into the probe's own memory, so it is copied into a QString before the probe is
    // freed.
    const char* value = nullptr;
    if (::blkid_do_safeprobe(probe.get()) != 0 ||
        ::blkid_probe_lookup_value(probe.get(), "LABEL", &value, nullptr) != 0 || !value)
        return QString();
    return QString::fromUtf8(value);
}
} // namespace

QString volumeLabel(const QString& device, const QString& byLabelFolder)
{
    // Sources such as "tmpfs" or "server:/share" are no paths; looked up as files they would be
    // taken relative to the working directory.
    if (!device.startsWith(QLatin1Char('/')))
        return QString();
    // Resolved so that it compares equal to the resolved by-label links, even when the device was
    // mounted through a link of its own.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    if (QString label = labelOfByLabelLink(canonical, byLabelFolder); !label.isEmpty())
        return label;
    return labelReadFromDevice(canonical);
}

std::vector<HostVolume> hostVolumes(const HostSources& sources, const std::vector<Drive>& listed)
{
    std::vector<HostVolume> volumes = mountedVolumesOf(sources.mountTable);
    for (HostVolume& volume : volumes) {
        // The device must match too: another stick mounted at the same folder gets its own label
        // read. A drive listed as not mounted never matches, so its label is read once it is
        // mounted.
        const auto same = std::find_if(listed.begin(), listed.end(), [&](const Drive& drive) {
            return drive.mounted && drive.hostRoot == volume.rootPath && drive.device == volume.device;
        });
        volume.label = same != listed.end() ? same->label : volumeLabel(volume.device, sources.labels);
    }
    QFile fstab(sources.fstab);
    if (fstab.open(QIODevice::ReadOnly)) {
        // Added after the label loop, so these keep an empty label. A root that is also mounted is
        // now in the list twice; followVolumes drops this entry.
        for (HostVolume& volume : noautoVolumesOfFstab(fstab.readAll()))
            volumes.push_back(std::move(volume));
    }
    return volumes;
}

std::vector<Drive> followVolumes(const std::vector<Drive>& listed, std::vector<HostVolume> volumes, QChar inUse)
{
    for (HostVolume& volume : volumes)
        volume.rootPath = QDir::cleanPath(volume.rootPath);
    // Mounted entries first within one root, so that the duplicate left out is the fstab one.
    std::stable_sort(volumes.begin(), volumes.end(), [](const HostVolume& a, const HostVolume& b) {
        if (a.rootPath != b.rootPath)
            return a.rootPath < b.rootPath;
        return a.mounted && !b.mounted;
    });
    // std::unique removes only neighbours and keeps the first, so it relies on the sort above,
    // which also sets the order in which new roots get letters.
    volumes.erase(std::unique(volumes.begin(), volumes.end(),
                              [](const HostVolume& a, const HostVolume& b) { return a.rootPath == b.rootPath; }),
                  volumes.end());

    const QChar driveC = QLatin1Char('C');
    inUse = upperAscii(inUse);
    std::vector<Drive> drives;
    // Runs parallel to `volumes` by index, so `volumes` must not be reordered or shortened from
    // here on.
    std::vector<bool> taken(volumes.size(), false);
    for (const Drive& drive : listed) {
        if (upperAscii(drive.letter) == driveC) {
            drives.push_back(drive);
            continue;
        }
        const QString root = QDir::cleanPath(drive.hostRoot);
        const auto volume = std::find_if(volumes.begin(), volumes.end(),
                                         [&](const HostVolume& candidate) { return candidate.rootPath == root; });
        if (volume != volumes.end()) {
            taken[size_t(volume - volumes.begin())] = true;
            // Built afresh from the volume, which also clears `gone` when a volume comes back
            // while its drive was kept.
            drives.push_back(Drive{drive.letter, volume->rootPath, volume->label, volume->mounted, volume->device});
        } else if (upperAscii(drive.letter) == inUse) {
            Drive kept = drive;
            kept.mounted = false;
            kept.gone = true;
            drives.push_back(std::move(kept));
        }
    }

    // Looks at the drives by reference, so letters given out in the loop below count as used, as
    // does that of a kept drive that has gone.
    const auto isFree = [&drives](char16_t letter) {
        return std::none_of(drives.begin(), drives.end(),
                            [letter](const Drive& drive) { return upperAscii(drive.letter) == QChar(letter); });
    };
    // Never moves back, since no letter becomes free during the loop. With C and E listed, two new
    // roots get D and F.
    char16_t letter = u'D';
    for (size_t i = 0; i < volumes.size(); ++i) {
        if (taken[i])
            continue;
        while (letter <= u'Z' && !isFree(letter))
            ++letter;
        if (letter > u'Z')
            break;
        const HostVolume& volume = volumes[i];
        drives.push_back(Drive{QChar(letter), volume.rootPath, volume.label, volume.mounted, volume.device});
    }
    // New drives were appended after the listed ones, so a D given out beside an existing E has to
    // be moved before it.
    std::stable_sort(drives.begin(), drives.end(),
                     [](const Drive& a, const Drive& b) { return upperAscii(a.letter) < upperAscii(b.letter); });
    return drives;
}

std::vector<Drive> drivesOfVolumes(std::vector<HostVolume> volumes)
{
    std::erase_if(volumes, [](const HostVolume& volume) { return !isUserVolumeRoot(volume.rootPath); });
    // The null letter means that no drive is in use; C is kept regardless.
    return followVolumes({Drive{QLatin1Char('C'), QStringLiteral("/"), QString(), true}}, std::move(volumes), QChar());
}
