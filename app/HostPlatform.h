// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DriveTable.h"
#include "HostFileSystem.h"
#include "IniSettingsFile.h"
#include "Settings.h"

// The parts of the real platform that need no window system, made before QApplication: the drive
// table, the settings store and the settings it remembers (read here, once, for the whole start),
// and the file operations, which start reading the remembered folder at once, so that its entries
// are read while Qt starts and the window is built.
class HostPlatform {
public:
    HostPlatform();

    DriveTable drives;
    IniSettingsFile settings;
    RememberedSettings restored;
    HostFileSystem files;
};
