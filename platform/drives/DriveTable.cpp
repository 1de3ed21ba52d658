// SPDX-License-Identifier: GPL-3.0-or-later

#include "DriveTable.h"

#include <algorithm>

#include "HostDrives.h"
#include "HostNames.h"
#include "Text.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The names of an absolute host path; ".." is kept as a name, callers decide about it.
QStringList hostNames(const QString& hostPath)
{
    QStringList names = hostPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    names.removeAll(QStringLiteral("."));
    return names;
}

// A name the host can take as it is written. Text the host's encoding cannot carry (half a
// surrogate pair) would be written as another name than the one formed.
bool isValidPart(const QString& part)
{
    return isPlainEntryName(part) && isCarried(part);
}

// A host name the drive-letter form can carry without acting on another file than it shows.
// U+FFFD is what decoding leaves of bytes that are no UTF-8: the original name is lost.
bool isCarriedName(const QString& name)
{
    return !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           !name.contains(QChar(QChar::ReplacementCharacter)) && isCarried(name);
}
} // namespace

DriveTable::DriveTable(std::vector<Drive> drives)
    : m_drives(std::move(drives))
{
    for (Drive& drive : m_drives)
        drive.letter = upperAscii(drive.letter);
}

const Drive* DriveTable::find(QChar letter) const
{
    const QChar upper = upperAscii(letter);
    for (const Drive& drive : m_drives) {
        if (drive.letter == upper)
            return &drive;
    }
    return nullptr;
}

QString DriveTable::driveText(const Drive& drive)
{
    QString text = drive.letter.toLower() + QLatin1Char(':');
    if (!drive.label.isEmpty())
        text += QLatin1String(" [") + drive.label + QLatin1Char(']');
    return text;
}

bool DriveTable::isReady(const Drive& drive) const
{
    if (!drive.mounted || !drive.hostRoot.startsWith(QLatin1Char('/')))
        return false;
    const QByteArray root = QFile::encodeName(drive.hostRoot);
    if (root.contains('\0'))
        return false;
    struct stat info;
    if (::stat(root.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Listing needs read; opening anything below needs search.
    return ::access(root.constData(), R_OK | X_OK) == 0;
}

Result<QByteArray> DriveTable::toHost(const QString& path) const
{
    const std::optional<DrivePath> parsed = parseDrivePath(path);
    if (!parsed)
        return FileError::of(ErrorNumber::BadFileName);
    return toHost(*parsed);
}

Result<QByteArray> DriveTable::toHost(const DrivePath& path, bool checkReady) const
{
    // A path made by hand may break what parsing guarantees; ".." must never climb out of a drive.
    for (const QString& part : path.parts) {
        if (!isValidPart(part))
            return FileError::of(ErrorNumber::BadFileName);
    }
    const Drive* drive = find(path.drive);
    if (!drive || !drive->mounted || (checkReady && !isReady(*drive)))
        return FileError::of(ErrorNumber::DeviceUnavailable);

    QStringView root(drive->hostRoot);
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const bool rootIsSlash = root == QLatin1String("/");
    // Sized once: a batch maps two paths for every file it renames.
    qsizetype size = root.size();
    for (const QString& part : path.parts)
        size += part.size() + 1;
    QString host;
    host.reserve(size);
    host.append(root);
    for (qsizetype i = 0; i < path.parts.size(); ++i) {
        if (i > 0 || !rootIsSlash)
            host.append(QLatin1Char('/'));
        host.append(path.parts.at(i));
    }
    return QFile::encodeName(host);
}

std::optional<DrivePath> DriveTable::fromHost(const QString& hostPath) const
{
    if (!hostPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList names = hostNames(hostPath);
    // Resolving ".." on the text would be wrong across symbolic links.
    if (names.contains(QStringLiteral("..")))
        return std::nullopt;

    const Drive* best = nullptr;
    qsizetype bestDepth = -1;
    for (const Drive& drive : m_drives) {
        // A path below an unmounted volume's mount point lies on the drive holding that folder.
        if (!drive.mounted || !drive.hostRoot.startsWith(QLatin1Char('/')))
            continue;
        const QStringList rootNames = hostNames(drive.hostRoot);
        if (rootNames.size() <= bestDepth || rootNames.size() > names.size())
            continue;
        if (std::equal(rootNames.begin(), rootNames.end(), names.begin())) {
            best = &drive;
            bestDepth = rootNames.size();
        }
    }
    if (!best)
        return std::nullopt;

    DrivePath path{best->letter, names.mid(bestDepth)};
    for (const QString& name : path.parts) {
        if (!isCarriedName(name))
            return std::nullopt;
    }
    return path;
}

DriveTable DriveTable::fromHost()
{
    std::vector<HostVolume> volumes = hostVolumes(HostSources(), {});
    return DriveTable(drivesOfVolumes(std::move(volumes)));
}

void DriveTable::follow(const std::vector<HostVolume>& volumes)
{
    replace(followVolumes(m_drives, volumes, m_inUse));
}

void DriveTable::setInUse(QChar letter)
{
    m_inUse = upperAscii(letter);
    // A drive kept only because it was in use goes now.
    std::vector<Drive> drives = m_drives;
    std::erase_if(drives, [this](const Drive& drive) { return drive.gone && drive.letter != m_inUse; });
    replace(std::move(drives));
}

void DriveTable::replace(std::vector<Drive> drives)
{
    for (Drive& drive : drives)
        drive.letter = upperAscii(drive.letter);
    if (drives == m_drives)
        return;
    m_drives = std::move(drives);
    emit changed();
}
