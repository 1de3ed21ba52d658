// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "HostDrives.h"

#include <QObject>

class DriveTable;
class QSocketNotifier;

// Keeps a drive table up to date with the host's mount table while the program runs: a stick
// mounted or unmounted shows in the table, and so in the drive list, as soon as the event loop
// runs. The kernel marks every change of the mount table on an open /proc/self/mountinfo as an
// exceptional condition (POLLPRI), which a socket notifier hears without a thread or a timer.
class DriveMonitor : public QObject {
    Q_OBJECT
public:
    // Reads the host's volumes once at once (a change before the watch began is not lost), then at
    // every change.
    explicit DriveMonitor(DriveTable& drives, HostSources sources = HostSources(), QObject* parent = nullptr);
    ~DriveMonitor() override;
    DriveMonitor(const DriveMonitor&) = delete;
    DriveMonitor& operator=(const DriveMonitor&) = delete;

    // Whether changes are heard: false when the mount table cannot be opened, and the table then
    // stays as it was read.
    bool isWatching() const { return m_notifier != nullptr; }
    // Reads the host's volumes now and brings the table up to date.
    void refresh();

private:
    DriveTable& m_drives;
    HostSources m_sources;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
