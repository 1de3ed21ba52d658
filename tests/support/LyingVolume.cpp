// SPDX-License-Identifier: GPL-3.0-or-later

#include "LyingVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LyingVolume::LyingVolume(const QString& modes, Cache cache)
{
    // Debian's interpreter: python3-fusepy is installed for it, not for one that may come first
    // on the path.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!canMount({QStringLiteral("fusermount3")}))
        return;
    if (!QFileInfo(python).isExecutable()) {
        m_whyNot = python + QStringLiteral(" is not installed");
        return;
    }
    if (!QDir().mkpath(backing())) {
        m_whyNot = QStringLiteral("cannot make the backing folder");
        return;
    }
    const QString output = workPath(QStringLiteral("lyingfs.log"));
    // Into a file, not a pipe: a pipe nobody reads while the test waits in a call to the volume
    // would stop lyingfs at its next message, and the call with it.
    m_lyingfs.setStandardOutputFile(output);
    m_lyingfs.setStandardErrorFile(output);
    QStringList arguments{QStringLiteral(QV_LYINGFS_SCRIPT)};
    if (cache == Cache::Default)
        arguments << QStringLiteral("--cached");
    m_lyingfs.start(python, arguments << backing() << mountPoint() << modes);
    if (!m_lyingfs.waitForStarted()) {
        m_whyNot = QStringLiteral("lyingfs does not start: ") + m_lyingfs.errorString();
        return;
    }
    waitUntilMounted(m_lyingfs, output);
}

LyingVolume::~LyingVolume()
{
    if (m_mounted && blockedReads() > 0 && !releaseReads())
        qWarning("lyingfs holds reads it does not let go");
    unmountFuse();
    // Unmounted, lyingfs ends by itself.
    if (!m_lyingfs.waitForFinished(5'000))
        stop(m_lyingfs);
}

QString LyingVolume::backingOf(const QString& mounted) const
{
    const QString root = mountPoint();
    return mounted == root ? backing() : backing() + mounted.mid(root.size());
}

bool LyingVolume::control(const QByteArray& command)
{
    // Taken or refused within the write itself: lyingfs acts on it before it answers.
    QFile file(controlFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(command) != command.size()) {
        qWarning("lyingfs refuses \"%s\": %s", command.constData(), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

bool LyingVolume::setModes(const QString& modes)
{
    return m_mounted && control(modes.toUtf8() + '\n');
}

bool LyingVolume::releaseReads()
{
    return m_mounted && control("release\n");
}

int LyingVolume::blockedReads() const
{
    QFile file(controlFile());
    if (!m_mounted || !file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray said = file.readAll().trimmed(); // "blocked N"
    bool ok = false;
    const int blocked = said.mid(said.indexOf(' ') + 1).toInt(&ok);
    return said.startsWith("blocked ") && ok ? blocked : -1;
}

LyingVolume::Lies::Lies(LyingVolume& volume, const QString& modes)
    : m_volume(volume)
    , m_taken(volume.setModes(modes))
{
}

LyingVolume::Lies::~Lies()
{
    if (m_volume.blockedReads() > 0 && !m_volume.releaseReads())
        qWarning("lyingfs holds reads it does not let go");
    if (!m_volume.setModes(QString()))
        qWarning("lyingfs did not stop lying");
}
