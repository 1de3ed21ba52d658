// SPDX-License-Identifier: GPL-3.0-or-later

#include "DriveMonitor.h"

#include "DriveTable.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

DriveMonitor::DriveMonitor(DriveTable& drives, HostSources sources, QObject* parent)
    : QObject(parent)
    , m_drives(drives)
    , m_sources(std::move(sources))
{
    // Opened before the first reading, so that a change between the two is heard.
    m_fd = ::open(QFile::encodeName(m_sources.mountTable).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &DriveMonitor::refresh);
    }
    refresh();
}

DriveMonitor::~DriveMonitor()
{
    delete m_notifier; // before its descriptor is closed
    if (m_fd >= 0)
        ::close(m_fd);
}

void DriveMonitor::refresh()
{
    m_drives.follow(hostVolumes(m_sources, m_drives.drives()));
}
