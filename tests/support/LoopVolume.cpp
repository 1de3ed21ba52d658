// SPDX-License-Identifier: GPL-3.0-or-later

#include "LoopVolume.h"

#include <QFile>
#include <QFileInfo>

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
