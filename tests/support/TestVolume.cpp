// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestVolume.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Supplies the steps a test volume is built from: checking what it needs, waiting for the mounting
// process, unmounting and stopping. canMount comes first, as it creates the folder that
// waitUntilMounted polls; only a successful wait sets m_mounted, without which unmountFuse does
// nothing. A mount shows by its device number, which differs from that of the folder around it; a
// failed stat counts as not mounted.
bool isMountOfItsOwn(const QString& mountPoint, const QString& parent)
{
    struct stat inside, outside;
    return ::stat(QFile::encodeName(mountPoint).constData(), &inside) == 0 &&
           ::stat(QFile::encodeName(parent).constData(), &outside) == 0 && inside.st_dev != outside.st_dev;
}
} // namespace

TestVolume::TestVolume() = default;

QString TestVolume::findTool(const QString& name)
{
    const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                           QStringLiteral("/bin")};
    QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, sbin) : found;
}

bool TestVolume::run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = findTool(program);
    // A tool that was not found is still started by its bare name, so its absence ends as an
    // ordinary false.
    process.start(path.isEmpty() ? program : path, arguments);
    const bool finished = process.waitForFinished(30'000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // The exit code means something only after a normal exit, so a crash or the 30 s timeout is
    // ruled out first.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestVolume::notThere(const QString& why)
{
    m_whyNot = why;
    return false;
}

bool TestVolume::canMount(const QStringList& tools)
{
    if (::geteuid() != 0)
        return notThere(QStringLiteral("not root: mounting the test volume needs root"));
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return notThere(QStringLiteral("no /dev/fuse on this machine"));
    for (const QString& tool : tools) {
        if (findTool(tool).isEmpty())
            return notThere(tool + QStringLiteral(" is not installed (scripts/setup installs it)"));
    }
    if (!m_work.isValid() || !QDir().mkpath(mountPoint()))
        return notThere(QStringLiteral("cannot make a temporary folder"));
    return true;
}

bool TestVolume::waitUntilMounted(QProcess& process, const QString& outputFile)
{
    // Python and ssh take a moment to start; a mount that fails ends its process.
    const QDeadlineTimer patience(startPatience);
    while (!isMountOfItsOwn(mountPoint(), m_work.path())) {
        if (patience.hasExpired())
            return notThere(QFileInfo(process.program()).fileName() +
                            QStringLiteral(" did not mount in %1 s").arg(startPatience / 1000));
        // This wait is also the loop's pause: a living process holds it for up to 20 ms before the
        // next look at the mount point.
        if (endedWithin(process, 20)) {
            const QString said = contentsOf(outputFile);
            // The log is empty when the program never started, so QProcess's own error stands in.
            return notThere(QFileInfo(process.program()).fileName() + QStringLiteral(" did not mount: ") +
                            (said.isEmpty() ? process.errorString() : said));
        }
    }
    m_mounted = true;
    return true;
}

void TestVolume::unmountFuse()
{
    if (!m_mounted)
        return;
    // A FUSE volume may still be busy for a moment after its last file closed.
    for (int attempt = 0; attempt < 30; ++attempt) {
        // fusermount3 also fails when the volume is already gone, hence the second check. Thirty
        // tries with 0.1 s between them give a busy volume at least 3 s.
        if (run(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mountPoint()}) ||
            !isMountOfItsOwn(mountPoint(), m_work.path())) {
            m_mounted = false;
            return;
        }
        ::usleep(100'000);
    }
    qWarning("%s stays busy; unmounted lazily", qPrintable(mountPoint()));
    // With -z the mount point is detached at once, and the file system goes when its last user
    // does.
    run(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint()});
    m_mounted = false;
}

bool TestVolume::endedWithin(QProcess& process, int milliseconds)
{
    // The state is asked first because waitForFinished returns false for a process that has
    // already ended.
    return process.state() == QProcess::NotRunning || process.waitForFinished(milliseconds);
}

QString TestVolume::contentsOf(const QString& file)
{
    QFile log(file);
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()).trimmed() : QString();
}

void TestVolume::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5'000)) {
        process.kill();
        process.waitForFinished(5'000);
    }
}
