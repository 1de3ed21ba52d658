// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrivateMounts.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sched.h>
#include <sys/mount.h>

namespace {
QString failed(const QString& what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// The optional fields of the last mount on `folder` in the thread's mount table ("shared:3
// master:1"), or nothing when none is there.
std::optional<QByteArray> propagationOf(const QByteArray& folder)
{
    QFile table(QStringLiteral("/proc/thread-self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QByteArray> found;
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the fields between the
    // options and the dash.
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 7 || fields[4] != folder)
            continue;
        QByteArrayList optional;
        for (qsizetype i = 6; i < fields.size() && fields[i] != "-"; ++i)
            optional << fields[i];
        found = optional.join(' ');
    }
    return found;
}
} // namespace

QString enterPrivateMountNamespace(const QString& folder)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return failed(QStringLiteral("no mount namespace of its own"));
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        return {};
    if (errno != EINVAL)
        return failed(QStringLiteral("the mounts cannot be made private"));

    // / is no mount point: a chroot on a file system mounted outside it.
    const QByteArray path = QFile::encodeName(folder);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return failed(QStringLiteral("/ is no mount point, and ") + folder +
                      QStringLiteral(" cannot be bound onto itself to see how it is shared"));
    const std::optional<QByteArray> propagation = propagationOf(path);
    if (::umount2(path.constData(), 0) != 0)
        return failed(QStringLiteral("the bind of ") + folder + QStringLiteral(" onto itself stays"));
    if (!propagation)
        return QStringLiteral("/ is no mount point, and the bind of ") + folder +
               QStringLiteral(" onto itself is not in the mount table");
    if (propagation->contains("shared:"))
        return QStringLiteral("/ is no mount point, and the file system below it is shared with the host's "
                              "namespace, which would get a copy of every mount made here");
    return {};
}
