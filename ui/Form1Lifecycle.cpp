// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up, the remembered settings and the end of the program.
#include "Form1.h"

#include "DirListBox.h"
#include "DriveListBox.h"
#include "Form1Layout.h"
#include "Form2.h"
#include "Form3.h"
#include "MessageBox.h"
#include "Program.h"
#include "Prompts.h"
#include "Settings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QSignalBlocker>

namespace {
// Inserts keeping the list sorted, as the filter box's list does.
void addSorted(QComboBox* combo, const QString& text)
{
    int row = 0;
    while (row < combo->count() && combo->itemText(row) <= text)
        ++row;
    combo->insertItem(row, text);
}
} // namespace

void Form1::Form_Load()
{
    Form_Load(RememberedSettings::load(m_platform.settings));
}

void Form1::Form_Load(const RememberedSettings& restored)
{
    // A remembered value that cannot be used leaves its control as it was; the rest are restored
    // all the same, so a lost folder never keeps the program from starting.
    m_restored = restored;
    const QString& fileType = m_restored.fileType;

    {
        // Filling the list is no edit of the filter text: it keeps its text and raises nothing.
        const QSignalBlocker quiet(Combo1);
        const QString shown = Combo1->currentText();
        for (const char* entry : Form1Layout::filterEntries())
            addSorted(Combo1, QString::fromLatin1(entry));
        // The list's current entry is the one the restored text names (none for a typed text), so
        // that Down or the wheel goes on from the filter shown. Choosing it shows its text: the
        // box's own comes back until the restored text is set below, as an edit.
        Combo1->setCurrentIndex(Combo1->findText(fileType, Qt::MatchExactly | Qt::MatchCaseSensitive));
        Combo1->setEditText(shown);
        m_filterEntry = Combo1->currentIndex();
    }

    // A remembered drive or folder that is gone leaves the lists on the ones they start with.
    ignoreFailure(Drive1->setDrive(m_restored.drive));
    ignoreFailure(Dir1->setPath(m_restored.folder));
    // The restored filter runs the filter steps as any text set does, even the text the box shows
    // already (its own "Combo1"), which raises no change.
    if (Combo1->currentText() == fileType)
        Combo1_Change();
    else
        Combo1->setEditText(fileType);
    SelectAllFile();
}

RememberedSettings Form1::shownSettings() const
{
    return {.drive = Drive1->drive(), .folder = Dir1->path(), .fileType = Combo1->currentText()};
}

void Form1::Form_Unload()
{
    // Stored whatever changed: the file may lack a key, or another copy may have written its own
    // values since the start. The store writes nothing when the file holds these values already.
    const RememberedSettings shown = shownSettings();
    if (const Result<> stored = shown.store(m_platform.settings); !stored) {
        // Named: the settings this run changed, which the next start will not find; when it
        // changed none, all three, for none of them was stored. The program ends all the same.
        QStringList keys = shown.keysDifferingFrom(m_restored);
        if (keys.isEmpty())
            keys = RememberedSettings::keys();
        m_platform.messages.show(Prompts::settingsNotStored(keys, stored.error().description), MessageBox::Buttons::Ok,
                                 MessageBox::Icon::Exclamation);
    }
}

void Form1::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_platform.program.isEnding())
        return;
    m_platform.program.endAfter([this] {
        Form_Unload();
        // Every window goes with the program, without running its own handlers.
        if (m_form2)
            m_form2->hide();
        if (m_form3)
            m_form3->hide();
    });
}

void Form1::Command3_Click()
{
    close();
}
