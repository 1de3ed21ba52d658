// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DrivePath.h"
#include "Result.h"

#include <QByteArray>
#include <QChar>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// One drive as the user sees it: a letter standing for a folder of the host.
struct Drive {
    QChar letter;     // upper case
    QString hostRoot; // absolute host folder, "/" for drive C
    QString label;    // volume label, may be empty
    bool mounted = true;
    QString device = {}; // what the host mounted there ("/dev/sdb1"), empty when not known
    bool gone = false;   // left the host, listed only while it is the drive in use

    bool operator==(const Drive&) const = default;
};

// A volume the host knows of: where it is (or would be) mounted, its label and its device.
struct HostVolume {
    QString rootPath;
    QString label;
    bool mounted = true;
    QString device = {};
};

// The drives the program offers and the mapping between drive-letter paths and host paths.
// It is given to the components, never global, so tests map drives onto temporary folders. The
// components hold it by reference and read it at every call, so a change of the host's volumes
// (follow()) reaches them all at once; the drive list also redraws on changed().
class DriveTable : public QObject {
    Q_OBJECT
public:
    explicit DriveTable(std::vector<Drive> drives);

    // Drive C as the host's root, then the mounted volumes under /media, /run/media and /mnt
    // (and those listed in fstab but not mounted, as not ready) from D on, in a stable order.
    static DriveTable fromHost();

    const std::vector<Drive>& drives() const { return m_drives; }
    const Drive* find(QChar letter) const; // any case

    // "c:" or "d: [label]": what the drive list shows and reports.
    static QString driveText(const Drive& drive);

    // A drive is ready when its volume is mounted and its root folder can be read; checked now.
    bool isReady(const Drive& drive) const;

    // The host path of a drive-letter path: 68 when the drive is unknown or not ready,
    // 52 when the text is no drive-letter path.
    Result<QByteArray> toHost(const QString& path) const;
    // `checkReady` false skips looking at the drive's root (a volume listed as not mounted is
    // refused all the same), for callers that look only when the host call fails.
    Result<QByteArray> toHost(const DrivePath& path, bool checkReady = true) const;

    // The drive-letter path of a host path: the drive whose root holds it most closely,
    // nullopt when none does or a name cannot be carried by the drive-letter form.
    std::optional<DrivePath> fromHost(const QString& hostPath) const;

    // Takes the host's volumes as they are now. Letters stay put: a listed volume keeps its
    // letter, a new one takes the lowest free letter from D, and one that went leaves the table,
    // except the drive in use, which stays as not ready until another drive is in use. Drive C
    // stays whatever the host says. Raises changed() when anything the table holds changed.
    void follow(const std::vector<HostVolume>& volumes);
    // Takes these drives as they are, another table's copied (a batch's thread keeps its own).
    void assign(std::vector<Drive> drives) { replace(std::move(drives)); }
    // The drive the user is on (the drive list's current drive).
    void setInUse(QChar letter);
    QChar inUse() const { return m_inUse; }

signals:
    void changed();

private:
    void replace(std::vector<Drive> drives);

    std::vector<Drive> m_drives;
    QChar m_inUse;
};
