// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DriveMonitor.h"
#include "Form1.h"
#include "HostPlatform.h"
#include "MessageBox.h"
#include "PictureLoader.h"
#include "Program.h"

// The program as a user runs it: the real platform, and the main window loaded and shown.
class QuorVaneApp {
public:
    // Names the application and lets the main window's unload, not the last window, end it.
    static void prepare();

    // `host` is made first, before QApplication, and outlives this.
    explicit QuorVaneApp(HostPlatform& host);
    Form1& form() { return m_form; }

private:
    DriveMonitor m_driveMonitor; // sticks plugged in and out while the program runs
    HostPictureLoader m_pictures;
    QtMessageBox m_messages;
    Program m_program;
    Form1 m_form;
};
