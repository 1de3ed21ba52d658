// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Orca, the screen reader, on the accessibility bus of the test's own session (an AtSpiSession
// made before), with speech and braille off, a home and preferences of its own in a temporary
// folder, and its debug log, where it writes every utterance it would speak ("SPEECH OUTPUT:
// '...'"). The log goes to a terminal of the test's own, which Python writes to a line at a time
// (a file it would write in blocks of kilobytes, the last words long after they were said). It
// goes when this goes.
class OrcaSession {
public:
    // Where Orca is installed; empty when it is not.
    static QString executable();

    OrcaSession();
    ~OrcaSession();
    OrcaSession(const OrcaSession&) = delete;
    OrcaSession& operator=(const OrcaSession&) = delete;

    // Starts Orca and waits until it says it has started, processing the program's events
    // meanwhile (Orca asks the program while it starts); false, with the reason in why(), when it
    // does not.
    bool start();
    QString why() const { return m_why; }

    // The utterances so far, in order.
    QStringList spoken() const { return m_spoken; }
    // Waits, processing events, until an utterance holds `part`; false when none did in `ms`.
    bool waitForSpoken(const QString& part, int ms) const;

private:
    bool openTerminal();
    void readLog();

    QTemporaryDir m_home;
    QProcess m_orca;
    QString m_why;
    int m_master = -1;     // the terminal's side the test reads
    int m_slave = -1;      // held open, so that the terminal stays up between Orca's writes
    QByteArray m_partLine; // the log's last line, until it ends
    QByteArray m_tail;     // the log's last lines, to tell why Orca did not come up
    bool m_started = false;
    QStringList m_spoken;
};
