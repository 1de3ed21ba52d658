#pragma once

#include "HostFileSystem.h"
#include "Platform.h"
#include "PictureLoader.h"
#include "Program.h"
#include "ScriptedMessageBox.h"
#include "SettingsStore.h"
#include "TestDrive.h"

#include <QTemporaryDir>

// The real platform over a test drive, with settings in a temporary folder and a scripted
// message box.
class TestPlatform {
public:
    TestPlatform() : files(drive.drives()), settings(settingsDir.path()), pictures(drive.drives()) {}

    Platform platform() { return Platform{drive.drives(), files, settings, pictures, messages, program}; }

    TestDrive drive;
    QTemporaryDir settingsDir;
    HostFileSystem files;
    QtSettingsStore settings;
    HostPictureLoader pictures;
    ScriptedMessageBox messages;
    Program program;
};
