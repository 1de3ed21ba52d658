// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "HostFileSystem.h"
#include "IniSettingsFile.h"
#include "PictureGate.h"
#include "PictureLoader.h"
#include "Platform.h"
#include "Program.h"
#include "ScriptedMessageBox.h"
#include "TestDrive.h"

#include <QTemporaryDir>

#include <functional>

// The real hand-off, with a hook that runs after it: a test acts there between two entries of a
// batch, as a user or another program would.
class TestProgram : public Program {
public:
    std::function<void()> afterHandOff;
    int handOffs = 0;
    void handOff() override
    {
        Program::handOff();
        ++handOffs;
        if (afterHandOff)
            afterHandOff();
    }
};

// The real platform over a test drive, with settings in a temporary folder and a scripted
// message box. Pictures pass a gate that a test can close to hold a decode back.
class TestPlatform {
public:
    TestPlatform()
        : files(drive.drives())
        , settings(settingsDir.path())
        , pictures(drive.drives())
    {
    }

    Platform platform() { return Platform{drive.drives(), files, settings, pictureGate, messages, program}; }

    TestDrive drive;
    QTemporaryDir settingsDir;
    HostFileSystem files;
    IniSettingsFile settings;
    HostPictureLoader pictures;
    PictureGate pictureGate{pictures};
    ScriptedMessageBox messages;
    TestProgram program;
};
