// SPDX-License-Identifier: GPL-3.0-or-later

// Drive, folder and filter: the handlers that keep the three lists and the Rename button together.
#include "Form1.h"

#include "BatchInputGuard.h"
#include "DirListBox.h"
#include "DriveListBox.h"
#include "FileListBox.h"
#include "MessageBox.h"
#include "Prompts.h"
#include "Text.h"

#include <QComboBox>
#include <QPushButton>

void Form1::SelectAllFile()
{
    // A folder that cannot be read leaves the file list empty, so no batch can act on stale
    // entries; the failure itself is not reported.
    ignoreFailure(File1->setPath(Dir1->path()));
}

void Form1::Drive1_Change()
{
    const Result<> shown = Dir1->setPath(Drive1->drive());
    if (!shown && shown.error().number == ErrorNumber::DeviceUnavailable) {
        m_platform.messages.show(Prompts::driveNotReady, MessageBox::Buttons::Ok, MessageBox::Icon::Information);
        // Without a drive C the list stays on the drive it shows.
        ignoreFailure(Drive1->setDrive(QStringLiteral("c:\\")));
    }
}

void Form1::Drive1_Gone()
{
    // The batch walks the entries the file list shows: the lists move once it is over.
    if (m_guard->isHolding()) {
        m_driveGoneInBatch = true;
        return;
    }
    // The drive is now one that is not ready, and is treated as one picked without its medium.
    Drive1_Change();
}

void Form1::Dir1_Change()
{
    SelectAllFile();
}

void Form1::File1_PathChange()
{
    Command1->setEnabled(File1->count() != 0);
}

void Form1::applyFilter()
{
    // A folder that cannot be read leaves the list empty, as SelectAllFile below does again.
    ignoreFailure(File1->setPattern(trimBlanks(Combo1->currentText())));
    Command1->setEnabled(File1->count() != 0);
    ChkExt();
    SelectAllFile();
}

void Form1::Combo1_Change()
{
    // A pick from the list changes the text on its way: its click, right after, runs the steps.
    if (Combo1->currentIndex() != m_filterEntry)
        return;
    applyFilter();
}

void Form1::Combo1_Click()
{
    applyFilter();
}
