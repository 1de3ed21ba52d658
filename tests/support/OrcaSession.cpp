// SPDX-License-Identifier: GPL-3.0-or-later

#include "OrcaSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Milliseconds that start() waits for the startup line once the process runs; the wait ends sooner
// if Orca quits.
constexpr int startMs = 30000;

// Orca refuses to start while another Orca of the same user runs, in whatever session: it asks
// pgrep for them. The pgrep that it finds first lists only those of this session, so that two
// test runs, or a test run on a desktop where Orca speaks, do not stop each other.
constexpr char sessionPgrep[] = R"(#!/bin/sh
for pid in $(/usr/bin/pgrep "$@"); do
    if tr '\0' '\n' < /proc/$pid/environ 2>/dev/null | grep -qxF "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"; then
        echo "$pid"
    fi
done
)";
} // namespace

QString OrcaSession::executable()
{
    return QStandardPaths::findExecutable(QStringLiteral("orca"));
}

OrcaSession::OrcaSession() = default;

// Orca must end before its terminal is closed and before the members go, since m_home takes its
// home folder with it. The descriptors are closed last because readLog() still reads from the
// master during the wait.
OrcaSession::~OrcaSession()
{
    if (m_orca.state() != QProcess::NotRunning) {
        m_orca.terminate();
        // Read on meanwhile: Orca waits while the terminal is full.
        if (!QTest::qWaitFor([this] { return m_orca.state() == QProcess::NotRunning; }, 10000)) {
            m_orca.kill();
            m_orca.waitForFinished();
        }
    }
    for (int fd : {m_slave, m_master}) {
        if (fd >= 0)
            close(fd);
    }
}

// On failure a descriptor already opened stays in its member, and the destructor closes it.
bool OrcaSession::openTerminal()
{
    // O_NONBLOCK lets readLog() read until nothing is left without hanging there. O_CLOEXEC keeps
    // Orca from inheriting this side; it opens the other one by its path.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return false;
    const char* slave = ptsname(m_master);
    m_slave = slave ? open(slave, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios raw{};
    if (m_slave < 0 || tcgetattr(m_slave, &raw) != 0)
        return false;
    cfmakeraw(&raw); // lines as written, without a carriage return added
    if (tcsetattr(m_slave, TCSANOW, &raw) != 0)
        return false;
    // The notifier fires only while events are processed, so the log is read during the qWaitFor()
    // calls and not during a blocking wait. m_orca owns it.
    auto* notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, &m_orca);
    QObject::connect(notifier, &QSocketNotifier::activated, [this] { readLog(); });
    return true;
}

// Takes what the terminal holds and handles whole lines only: a read ending in "...\nSPEECH OUT"
// leaves "SPEECH OUT" in m_partLine, to be completed by the next one. Decoding waits for the
// line's end too, so a UTF-8 character split between two reads comes out whole.
void OrcaSession::readLog()
{
    // 20:37:44.842842 - SPEECH OUTPUT: 'notification Renamed 6.'{'established': False}
    static const QRegularExpression utterance(QStringLiteral("SPEECH OUTPUT: '(.*?)' ?(\\{|None|$)"));
    char buffer[65536];
    for (ssize_t got; (got = read(m_master, buffer, sizeof buffer)) > 0;) {
        m_partLine.append(buffer, got);
        m_tail = (m_tail + QByteArray(buffer, got)).right(4000);
    }
    const qsizetype ended = m_partLine.lastIndexOf('\n');
    if (ended < 0)
        return;
    for (const QByteArray& line : m_partLine.left(ended).split('\n')) {
        m_started = m_started || line.contains("ORCA: Startup complete notification made");
        // The quote that ends an utterance must be followed by "{", "None" or the line's end, with
        // at most one space between, so 'Don't save'{ gives "Don't save" and not "Don".
        if (const QRegularExpressionMatch match = utterance.match(QString::fromUtf8(line)); match.hasMatch())
            m_spoken << match.captured(1);
    }
    m_partLine.remove(0, ended + 1);
}

bool OrcaSession::start()
{
    const QString orca = executable();
    if (orca.isEmpty() || !m_home.isValid() || !openTerminal()) {
        m_why =
            orca.isEmpty() ? QStringLiteral("Orca is not installed") : QStringLiteral("no home or terminal for Orca");
        return false;
    }
    const QDir home(m_home.path());
    for (const char* folder : {"prefs", "bin", ".config", ".local/share", ".cache"})
        home.mkpath(QLatin1String(folder));
    QFile pgrep(home.filePath(QStringLiteral("bin/pgrep")));
    // The size less one leaves out the literal's closing NUL. Without the execute permission the
    // search along PATH would pass this script over.
    if (!pgrep.open(QIODevice::WriteOnly) || pgrep.write(sessionPgrep) != qint64(sizeof sessionPgrep - 1) ||
        !pgrep.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        m_why = QStringLiteral("cannot write %1").arg(pgrep.fileName());
        return false;
    }
    pgrep.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory")); // no desktop setting written
    // In front of the inherited PATH, so that this pgrep is found first; it calls /usr/bin/pgrep
    // by its full path and so never itself.
    environment.insert(QStringLiteral("PATH"), home.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                                   environment.value(QStringLiteral("PATH")));
    m_orca.setProcessEnvironment(environment);
    m_orca.setProcessChannelMode(QProcess::MergedChannels);
    m_orca.setStandardOutputFile(home.filePath(QStringLiteral("orca.out")));
    m_orca.start(orca, {QStringLiteral("--disable=speech,braille"),
                        QStringLiteral("--user-prefs=") + home.filePath(QStringLiteral("prefs")),
                        QStringLiteral("--debug-file=") + QString::fromLocal8Bit(ptsname(m_master))});
    if (!m_orca.waitForStarted()) {
        m_why = QStringLiteral("Orca did not start: ") + m_orca.errorString();
        return false;
    }
    // Either way out of the wait is told apart below.
    if (QTest::qWaitFor([this] { return m_started || m_orca.state() == QProcess::NotRunning; }, startMs) &&
        m_started && m_orca.state() != QProcess::NotRunning)
        return true;
    // Reached when the time ran out, or when Orca quit, even after its startup line. The reason
    // joins what Orca printed to the last 4000 bytes, at most, of its log.
    QFile output(home.filePath(QStringLiteral("orca.out")));
    m_why = QStringLiteral("Orca did not come up: ") +
            (output.open(QIODevice::ReadOnly) ? QString::fromUtf8(output.readAll()) : QString()) +
            QString::fromUtf8(m_tail);
    return false;
}

// Looks through every utterance since the start, so words spoken before the call satisfy it at
// once. Letter case counts. m_spoken grows during the wait, as the events processed there run
// readLog().
bool OrcaSession::waitForSpoken(const QString& part, int ms) const
{
    return QTest::qWaitFor(
        [&] {
            return std::any_of(m_spoken.begin(), m_spoken.end(),
                               [&](const QString& line) { return line.contains(part); });
        },
        ms);
}
