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

#include <chrono>
#include <functional>

// The real hand-off, with a hook that runs after it: a test acts there between two entries of a
// batch, as a user or another program would. Its clock moves on a pace at every reading, so that
// every hand-off processes what is pending: a click a test posts between two entries takes effect
// before the next one, as it would on a batch slower than the pace.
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

protected:
    std::chrono::steady_clock::time_point now() const override { return m_clock += pace; }

private:
    mutable std::chrono::steady_clock::time_point m_clock;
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
