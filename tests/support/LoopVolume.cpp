// SPDX-License-Identifier: GPL-3.0-or-later

#include "LoopVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace {
// What differs between the kinds of volume. The constructor builds two command lines from it:
// format, flags, the label option with its label if there is one, device; then mount, mountFlags,
// device, mount point.
struct Tools {
    QString format;    // mkfs program
    QStringList flags; // before the device
    QString mount;     // FUSE driver: [OPTIONS] DEVICE MOUNTPOINT
    QStringList mountFlags;
    QString labelFlag; // mkfs's option for the volume label
};

Tools toolsFor(LoopVolume::Kind kind)
{
    switch (kind) {
    case LoopVolume::Kind::ExFat:
        return {QStringLiteral("mkfs.exfat"), {}, QStringLiteral("mount.exfat-fuse"), {}, QStringLiteral("-L")};
    case LoopVolume::Kind::Ntfs:
        return {QStringLiteral("mkntfs"),
                {QStringLiteral("-Q"), QStringLiteral("-F")},
                QStringLiteral("ntfs-3g"),
                {},
                QStringLiteral("-L")};
    case LoopVolume::Kind::Fat: // fusefat writes only when asked to
        return {QStringLiteral("mkfs.vfat"),
                {},
                QStringLiteral("fusefat"),
                {QStringLiteral("-o"), QStringLiteral("rw+")},
                QStringLiteral("-n")};
    }
    return {};
}

// Looks in the PATH first, then in the system folders, since the PATH may lack the sbin ones.
// Empty when the program is in neither.
QString findTool(const QString& name)
{
    const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                           QStringLiteral("/bin")};
    QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, sbin) : found;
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

// Goes step by step from the checks to the mounted volume; the first step that fails leaves its
// reason in m_whyNot and ends the constructor. The default mount point is made from m_work.path(),
// so m_work has to be declared before m_mountPoint.
LoopVolume::LoopVolume(Kind kind, int megabytes, const QString& label, const QString& mountPoint)
    : m_mountPoint(mountPoint.isEmpty() ? m_work.path() + QStringLiteral("/mnt") : mountPoint)
{
    const Tools tools = toolsFor(kind);
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("not root: attaching a loop device and mounting need root");
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control")) || !QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        m_whyNot = QStringLiteral("no loop devices or no /dev/fuse on this machine");
        return;
    }
    // All three programs are looked for before anything is made, so a missing one leaves no device
    // to detach.
    for (const QString& tool : {QStringLiteral("losetup"), tools.format, tools.mount}) {
        if (findTool(tool).isEmpty()) {
            m_whyNot = tool + QStringLiteral(" is not installed (scripts/setup installs it)");
            return;
        }
    }
    if (!m_work.isValid() || !QDir().mkpath(m_mountPoint)) {
        m_whyNot = QStringLiteral("cannot make a temporary folder");
        return;
    }
    const QString image = m_work.path() + QStringLiteral("/volume.img");
    QFile file(image);
    // The cast comes before the multiplication: 2048 megabytes are 2^31 bytes, one more than a
    // 32-bit int can hold.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) * 1024 * 1024)) {
        m_whyNot = QStringLiteral("cannot make the image file");
        return;
    }
    file.close();

    QString device;
    // With --show, losetup prints the device it picked, so `device` holds its name on success and
    // the error text on failure.
    if (!run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device)) {
        m_whyNot = QStringLiteral("losetup cannot attach a loop device: ") + device;
        return;
    }
    // The output ends in a line break, which would spoil the name as an argument. From here on
    // tearDown has a device to detach, so each later failure calls it.
    m_device = device.trimmed();
    QString output;
    QStringList formatFlags = tools.flags;
    if (!label.isEmpty())
        formatFlags << tools.labelFlag << label;
    if (!run(tools.format, formatFlags + QStringList{m_device}, &output)) {
        m_whyNot = tools.format + QStringLiteral(" failed: ") + output;
        tearDown();
        return;
    }
    if (!run(tools.mount, tools.mountFlags + QStringList{m_device, m_mountPoint}, &output)) {
        m_whyNot = tools.mount + QStringLiteral(" failed: ") + output;
        tearDown();
        return;
    }
    // Set only after the mount succeeded; until then tearDown detaches the device without trying
    // to unmount.
    m_mounted = true;
}

LoopVolume::~LoopVolume()
{
    // The body runs before the members are destroyed, so the volume is unmounted while m_work
    // still exists.
    tearDown();
}

// Undoes the constructor in reverse: the file system has to let go of the device before it can be
// detached. The destructor also runs after a constructor that gave up early, so this can be called
// twice; clearing m_mounted and m_device makes the second call do nothing.
void LoopVolume::tearDown()
{
    if (m_mounted) {
        // A FUSE volume may still be busy for a moment after its last file closed.
        for (int attempt = 0; attempt < 50 && !run(QStringLiteral("umount"), {m_mountPoint}); ++attempt)
            ::usleep(100'000);
        m_mounted = false;
    }
    if (!m_device.isEmpty()) {
        // Detaching is retried like unmounting, up to 50 times with 0.1 s between, so about 5 s of
        // waiting besides the commands' own time.
        for (int attempt = 0; attempt < 50 && !run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
             ++attempt)
            ::usleep(100'000);
        m_device.clear();
    }
}

// Runs a program to its end and tells whether it succeeded. `output` may be null; otherwise it is
// filled on failure too, with the error messages in it because both channels are merged, and the
// constructor puts that text into m_whyNot.
bool LoopVolume::run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = findTool(program);
    process.start(path.isEmpty() ? program : path, arguments);
    // Also false when the program could not start or is still running after 30 seconds.
    const bool finished = process.waitForFinished(30'000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
