// SPDX-License-Identifier: GPL-3.0-or-later

#include "SshfsVolume.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Runs a private sshd on the loopback address and mounts the folder it serves through sshfs. The
// constructor goes through tools, served folder, keys, server and mount in that order, and a step
// that fails ends the set-up there. The server has to accept connections before sshfs starts,
// since sshfs logs in on m_port with the key made just before. The destructor takes it down
// backwards, the mount first and the server last.
sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port of 127.0.0.1 that nothing listens on now: the one the kernel picks for a bind to port 0.
quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    // Stays 0 when a call below fails; the kernel does not hand out port 0, so startServer can
    // read it as no port.
    quint16 port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// A probe for a listening server: it connects and hangs up at once, sending nothing.
bool accepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

// Into a file (a pipe nobody reads could fill and stop the process), and ended with the test
// process even if that one dies without its destructors.
void prepare(QProcess& process, const QString& logFile)
{
    process.setStandardOutputFile(logFile);
    process.setStandardErrorFile(logFile);
    // This runs in the child between fork and exec. The setting survives the exec, so the signal
    // reaches the started program.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}
} // namespace

SshfsVolume::SshfsVolume()
{
    if (!canMount({QStringLiteral("sshd"), QStringLiteral("ssh-keygen"), QStringLiteral("sshfs"),
                   QStringLiteral("unshare"), QStringLiteral("findmnt"), QStringLiteral("fusermount3")}))
        return;
    if (!QDir().mkpath(served())) {
        m_whyNot = QStringLiteral("cannot make the served folder");
        return;
    }
    QString output;
    for (const QString& key : {QStringLiteral("host_key"), QStringLiteral("client_key")}) {
        if (!run(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                  QString(), QStringLiteral("-C"), key, QStringLiteral("-f"), workPath(key)},
                 &output)) {
            m_whyNot = QStringLiteral("ssh-keygen failed: ") + output;
            return;
        }
    }
    if (!QFile::copy(workPath(QStringLiteral("client_key.pub")), workPath(QStringLiteral("authorized_keys")))) {
        m_whyNot = QStringLiteral("cannot write authorized_keys");
        return;
    }
    if (!startServer(findTool(QStringLiteral("sshd"))))
        return;

    const passwd* user = ::getpwuid(::geteuid());
    const QString log = workPath(QStringLiteral("sshfs.log"));
    prepare(m_sshfs, log);
    // -F /dev/null: the user's own ssh configuration and keys stay out of it.
    m_sshfs.start(findTool(QStringLiteral("sshfs")),
                  {QStringLiteral("-f"), QStringLiteral("-F"), QStringLiteral("/dev/null"), QStringLiteral("-p"),
                   QString::number(m_port), QStringLiteral("-o"),
                   QStringLiteral("IdentityFile=%1,IdentitiesOnly=yes,BatchMode=yes,StrictHostKeyChecking=no,"
                                  "UserKnownHostsFile=/dev/null,GlobalKnownHostsFile=/dev/null")
                       .arg(workPath(QStringLiteral("client_key"))),
                   QString::fromLocal8Bit(user ? user->pw_name : "root") + QStringLiteral("@127.0.0.1:") + served(),
                   mountPoint()});
    if (!m_sshfs.waitForStarted()) {
        m_whyNot = QStringLiteral("sshfs does not start: ") + m_sshfs.errorString();
        return;
    }
    waitUntilMounted(m_sshfs, log);
}

bool SshfsVolume::startServer(const QString& sshd)
{
    const quint16 port = m_port = freePort();
    if (port == 0)
        return notThere(QStringLiteral("no free port on 127.0.0.1"));
    QFile config(workPath(QStringLiteral("sshd_config")));
    const QString settings =
        QStringLiteral("ListenAddress 127.0.0.1:%1\n"
                       "HostKey %2\n"
                       "AuthorizedKeysFile %3\n"
                       "PidFile none\n"
                       "StrictModes no\n" // the keys lie in a temporary folder
                       "UsePAM no\n"
                       "PermitRootLogin prohibit-password\n"
                       "PasswordAuthentication no\n"
                       "KbdInteractiveAuthentication no\n"
                       "Subsystem sftp internal-sftp\n")
            .arg(port)
            .arg(workPath(QStringLiteral("host_key")), workPath(QStringLiteral("authorized_keys")));
    if (!config.open(QIODevice::WriteOnly) || config.write(settings.toLocal8Bit()) < 0)
        return notThere(QStringLiteral("cannot write sshd_config"));
    config.close();

    // sshd insists on its privilege-separation folder /run/sshd, which only the system's own
    // start of the service makes. In a mount namespace of its own, a fresh /run holds one, and
    // nothing of the system is changed. Its mounts are made private; where / is no mount point
    // (a chroot), which cannot be, they stay out of the host's only if the file system below is
    // not shared with it, as a bind of /run onto itself tells (PrivateMounts.h).
    const QString log = workPath(QStringLiteral("sshd.log"));
    prepare(m_sshd, log);
    m_sshd.start(findTool(QStringLiteral("unshare")),
                 {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("unchanged"),
                  QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("if ! mount --make-rprivate / 2>/dev/null; then "
                                 "mount --bind /run /run || exit 1; "
                                 "shared=$(findmnt -n -o PROPAGATION --mountpoint /run); umount /run || exit 1; "
                                 "case $shared in *shared*) echo '/ is no mount point, and the file system below "
                                 "it is shared with the host' >&2; exit 1;; esac; fi; "
                                 "mount -t tmpfs -o mode=0755 tmpfs /run && mkdir -m 0755 /run/sshd && "
                                 "exec \"$0\" -D -e -f \"$1\""),
                  sshd, config.fileName()});
    if (!m_sshd.waitForStarted())
        return notThere(QStringLiteral("sshd does not start: ") + m_sshd.errorString());
    const QDeadlineTimer patience(startPatience);
    while (!accepts(port)) {
        if (patience.hasExpired())
            return notThere(QStringLiteral("sshd did not listen in %1 s").arg(startPatience / 1000));
        if (endedWithin(m_sshd, 20))
            return notThere(QStringLiteral("sshd did not start: ") + contentsOf(log));
    }
    return true;
}

SshfsVolume::~SshfsVolume()
{
    // The mount goes while sshd still serves it; with the server gone first, access to the mounted
    // folder could hang.
    unmountFuse();
    // Unmounted, sshfs ends by itself.
    if (!m_sshfs.waitForFinished(5'000))
        stop(m_sshfs);
    // Reached after an incomplete set-up too, when sshd may never have been started.
    stop(m_sshd);
}
