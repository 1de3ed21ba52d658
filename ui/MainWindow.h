// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QIcon>
#include <QMargins>
#include <QRect>
#include <QString>

struct DrivePath;
class FileSystem;
class MessageBox;

// The main window as the Rename File dialog and the Preview window see it: what they read of it,
// what they ask of it, and the platform's services they use. The main window implements it.
class MainWindow {
public:
    // The folder list's folder and the file list's current entry ("" when there is none).
    virtual const DrivePath& currentFolder() const = 0;
    virtual QString currentEntry() const = 0;
    // Reads the file list's folder again.
    virtual Result<> refreshList() = 0;

    // For placing a small window beside the main one: its outer rectangle in twips, and the frame
    // margins taken for a window that is not shown yet.
    virtual QRect outerTwips() const = 0;
    virtual QMargins frameMargins() const = 0;
    // The Preview window's outer height in twips. Asking for it makes the Preview window, hidden
    // and placed, when there is none.
    virtual int previewHeightTwips() = 0;
    // The Preview window's close box was used: "Preview Images" is unticked.
    virtual void previewClosed() = 0;
    // The program's icon, drawn once for every window.
    virtual QIcon programIcon() const = 0;

    virtual FileSystem& files() = 0;
    virtual MessageBox& messages() = 0;
    // Once the program is ending, no handler of any window runs.
    virtual bool isEnding() const = 0;

protected:
    ~MainWindow() = default;
};
