// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TestVolume.h"

#include <QProcess>
#include <QString>

// A folder of this machine mounted through sshfs, as users reach a server's files: an sshd of
// the test's own on a free port of 127.0.0.1, with its host key, the client's key and its
// configuration made in the temporary folder (nothing of the system's ssh set-up is read or
// changed), and sshfs logging in with that key. Needs root, /dev/fuse, openssh-server and sshfs;
// without them it tells why it is not there. Whatever happens to the test, the folder is
// unmounted and sshd stopped when the object goes.
class SshfsVolume final : public TestVolume {
public:
    SshfsVolume();
    ~SshfsVolume() override;

    // The folder the server serves: the files as they are on the server's side.
    QString served() const { return workPath(QStringLiteral("served")); }

private:
    bool startServer(const QString& sshd);

    quint16 m_port = 0; // sshd's
    QProcess m_sshd;
    QProcess m_sshfs;
};
