// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DriveMonitor.h"
#include "DriveTable.h"
#include "Form1.h"
#include "HostFileSystem.h"
#include "IniSettingsFile.h"
#include "MessageBox.h"
#include "PictureLoader.h"
#include "Program.h"

// The program as a user runs it: the real platform, and the main window loaded and shown.
class QuorVaneApp {
public:
    // Names the application and lets the main window's unload, not the last window, end it.
    static void prepare();

    QuorVaneApp();
    Form1& form() { return m_form; }

private:
    DriveTable m_drives;
    DriveMonitor m_driveMonitor; // sticks plugged in and out while the program runs
    HostFileSystem m_files;
    IniSettingsFile m_settings;
    HostPictureLoader m_pictures;
    QtMessageBox m_messages;
    Program m_program;
    Form1 m_form;
};
