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

#include <QObject>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// The real hand-off, with a hook that runs between two entries of a batch: a test acts there as a
// user or another program would. The hook runs on the window's thread while the batch's thread
// waits for it, so that what it does takes effect before the next entry; once the program is
// ending, the batch waits for no hook any more.
class TestProgram : public Program {
public:
    std::function<void()> afterHandOff;
    int handOffs = 0; // read it between batches or in the hook
    bool handOff() override
    {
        ++handOffs;
        if (afterHandOff)
            onWindowThread();
        return Program::handOff();
    }

private:
    void onWindowThread()
    {
        if (QThread::currentThread() == m_context.thread()) {
            afterHandOff();
            return;
        }
        const auto done = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(
            &m_context,
            [this, done] {
                if (!isEnding())
                    afterHandOff();
                done->store(true);
            },
            Qt::QueuedConnection);
        while (!done->load() && !isEnding())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    QObject m_context; // on the window's thread; a hook not run yet goes with it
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
