// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuorVaneApp.h"

#include <QApplication>

void QuorVaneApp::prepare()
{
    QApplication::setApplicationName(QStringLiteral("quorvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quorvane.QuorVane"));
    QApplication::setQuitOnLastWindowClosed(false);
}

QuorVaneApp::QuorVaneApp(HostPlatform& host)
    : m_driveMonitor(host.drives)
    , m_pictures(host.drives)
    , m_form(Platform{host.drives, host.files, host.settings, m_pictures, m_messages, m_program})
{
    m_messages.setParent(&m_form);
    QApplication::setWindowIcon(m_form.windowIcon()); // message boxes too
    // and with the sizes the main window adds once shown
    QObject::connect(&m_form, &QWidget::windowIconChanged, &m_form,
                     [](const QIcon& icon) { QApplication::setWindowIcon(icon); });
    m_form.Form_Load(host.restored);
    host.files.dropReadAhead(); // the start has taken it, or had no use for it
    m_form.showCentred();
    // From now on logout, shutdown and the session manager end the program as the close box does.
    m_program.watchSystemEnd([this] { m_form.close(); });
}
