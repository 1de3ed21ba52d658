// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include <vector>

// A desktop session of its own for a test that looks at the program as a screen reader does: a
// virtual X server, a session bus and the accessibility bus with its registry, each in a runtime
// folder of its own, and the environment that puts the program and an AT-SPI client on them.
// Made before the QApplication, which reads that environment; what it started goes with it.
class AtSpiSession {
public:
    AtSpiSession();
    ~AtSpiSession();
    AtSpiSession(const AtSpiSession&) = delete;
    AtSpiSession& operator=(const AtSpiSession&) = delete;

    bool running() const { return m_reason.isEmpty(); }
    // Why the session did not start: a missing program or one that did not come up.
    QString reason() const { return m_reason; }
    // The Python that can speak AT-SPI (python3 with its GObject bindings).
    QString python() const { return m_python; }
    // Stops what it started, last first; also from another thread while the program hangs.
    void stop();

private:
    bool start();
    // Starts a program with its output in the session's log; 0 when it cannot start.
    pid_t spawn(const QStringList& arguments);
    // Starts a server that writes one line, its display or address, to the descriptor that "%1"
    // in its arguments stands for, and returns that line; empty when none came.
    QByteArray startTelling(const QStringList& arguments);

    QTemporaryDir m_runtime;
    QString m_reason;
    QString m_python;
    std::vector<pid_t> m_started;
};
