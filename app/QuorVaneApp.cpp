// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuorVaneApp.h"

#include <QApplication>

void QuorVaneApp::prepare()
{
    QApplication::setApplicationName(QStringLiteral("quorvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quorvane.QuorVane"));
    QApplication::setQuitOnLastWindowClosed(false);
}

QuorVaneApp::QuorVaneApp()
    : m_drives(DriveTable::fromHost())
    , m_driveMonitor(m_drives)
    , m_files(m_drives)
    , m_pictures(m_drives)
    , m_form(Platform{m_drives, m_files, m_settings, m_pictures, m_messages, m_program})
{
    m_messages.setParent(&m_form);
    QApplication::setWindowIcon(m_form.windowIcon()); // message boxes too
    // and with the sizes the main window adds once shown
    QObject::connect(&m_form, &QWidget::windowIconChanged, &m_form,
                     [](const QIcon& icon) { QApplication::setWindowIcon(icon); });
    m_form.Form_Load();
    m_form.showCentred();
    // From now on logout, shutdown and the session manager end the program as the close box does.
    m_program.watchSystemEnd([this] { m_form.close(); });
}
