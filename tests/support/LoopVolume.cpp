// SPDX-License-Identifier: GPL-3.0-or-later

#include "LoopVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Tools {
    QString format;    // mkfs program
    QStringList flags; // before the device
    QString mount;     // FUSE driver: [OPTIONS] DEVICE MOUNTPOINT
    QStringList mountFlags;
};

Tools toolsFor(LoopVolume::Kind kind)
{
    switch (kind) {
    case LoopVolume::Kind::ExFat:
        return {QStringLiteral("mkfs.exfat"), {}, QStringLiteral("mount.exfat-fuse")};
    case LoopVolume::Kind::Ntfs:
        return {QStringLiteral("mkntfs"), {QStringLiteral("-Q"), QStringLiteral("-F")}, QStringLiteral("ntfs-3g")};
    case LoopVolume::Kind::Fat: // fusefat writes only when asked to
        return {
            QStringLiteral("mkfs.vfat"), {}, QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+")}};
    }
    return {};
}

} // namespace

QString LoopVolume::name(Kind kind)
{
    switch (kind) {
    case Kind::ExFat:
        return QStringLiteral("exFAT");
    case Kind::Ntfs:
        return QStringLiteral("NTFS");
    case Kind::Fat:
        return QStringLiteral("FAT");
    }
    return QString();
}

LoopVolume::LoopVolume(Kind kind, int megabytes)
{
    const Tools tools = toolsFor(kind);
    if (!canMount({QStringLiteral("losetup"), tools.format, tools.mount}))
        return;
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
        m_whyNot = QStringLiteral("no loop devices on this machine");
        return;
    }
    const QString image = workPath(QStringLiteral("volume.img"));
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) * 1024 * 1024)) {
        m_whyNot = QStringLiteral("cannot make the image file");
        return;
    }
    file.close();

    QString device;
    if (!run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device)) {
        m_whyNot = QStringLiteral("losetup cannot attach a loop device: ") + device;
        return;
    }
    m_device = device.trimmed();
    QString output;
    if (!run(tools.format, tools.flags + QStringList{m_device}, &output)) {
        m_whyNot = tools.format + QStringLiteral(" failed: ") + output;
        tearDown();
        return;
    }
    if (!run(tools.mount, tools.mountFlags + QStringList{m_device, mountPoint()}, &output)) {
        m_whyNot = tools.mount + QStringLiteral(" failed: ") + output;
        tearDown();
        return;
    }
    m_mounted = true;
}

LoopVolume::~LoopVolume()
{
    tearDown();
}

bool LoopVolume::killDriver()
{
    if (!m_mounted)
        return false;
    // The driver went to the background when it mounted; it is the one process whose arguments
    // name this volume's device and mount point.
    const QByteArray device = QFile::encodeName(m_device);
    const QByteArray mount = QFile::encodeName(mountPoint());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (!arguments.contains(device) || !arguments.contains(mount))
            continue;
        if (::kill(pid, SIGKILL) != 0)
            return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            struct stat info;
            if (::stat(mount.constData(), &info) != 0 && errno == ENOTCONN)
                return true;
            ::usleep(20'000);
        }
        return false;
    }
    return false;
}

void LoopVolume::tearDown()
{
    if (m_mounted) {
        // A FUSE volume may still be busy for a moment after its last file closed.
        for (int attempt = 0; attempt < 50 && !run(QStringLiteral("umount"), {mountPoint()}); ++attempt)
            ::usleep(100'000);
        m_mounted = false;
    }
    if (!m_device.isEmpty()) {
        for (int attempt = 0; attempt < 50 && !run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
             ++attempt)
            ::usleep(100'000);
        m_device.clear();
    }
}
