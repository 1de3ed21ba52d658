// SPDX-License-Identifier: GPL-3.0-or-later

// The Rename command and the six batch methods.
#include "Form1.h"

#include "BatchInputGuard.h"
#include "CountLabel.h"
#include "DirListBox.h"
#include "DriveListBox.h"
#include "ExtensionRule.h"
#include "FileListBox.h"
#include "FileSystem.h"
#include "Form2.h"
#include "MessageBox.h"
#include "NamingMethods.h"
#include "NamingRules.h"
#include "Program.h"
#include "Prompts.h"
#include "StartNumber.h"
#include "Text.h"
#include "VisibleName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

QString Form1::ProperCase(const QString& name) const
{
    return properCase(name);
}

QString Form1::ReplaceStr(const QString& name) const
{
    // A character the lists show as a code can be typed as that code: "<U+00A0>" for a no-break space.
    return replaceChar(name, nameFromVisible(Text3->text()), nameFromVisible(Text4->text()));
}

int Form1::ShowSelected() const
{
    return File1->selectedCount();
}

void Form1::Command1_Click()
{
    if (ShowSelected() == 0) {
        m_platform.messages.show(Prompts::selectFiles, MessageBox::Buttons::Ok, MessageBox::Icon::Information);
        return;
    }
    if (Check2->isChecked() &&
        m_platform.messages.show(Prompts::confirmRename(ShowSelected()), MessageBox::Buttons::YesNo,
                                 MessageBox::Icon::Exclamation) == MessageBox::No)
        return;

    Image3->hide();
    QList<QWidget*> held{Command1, Drive1, Dir1, File1, Combo1, Text1, Text2, Text3, Text4};
    for (const NamingMethod& method : namingMethods)
        held.append(this->*method.button);
    if (m_form2)
        held.append(m_form2);
    m_guard->hold(held);
    Label4->setPaced(true);

    const Result<> done = runBatch();

    m_guard->release();
    Label4->setPaced(false); // the last count reaches the screen
    if (m_platform.program.isEnding())
        return; // the program ended between two entries: no report, no further step
    if (!done)
        m_platform.messages.show(Prompts::batchError(done.error().description), MessageBox::Buttons::Ok,
                                 MessageBox::Icon::Information, Prompts::errorTitle);
    Image3->show();
    if (std::exchange(m_driveGoneInBatch, false))
        Drive1_Gone();
}

Result<> Form1::runBatch()
{
    // The options are tested one after the other, each after the previous method has finished;
    // once the program is ending, no further method runs.
    for (const NamingMethod& method : namingMethods) {
        if ((this->*method.button)->isChecked()) {
            if (method.asksForPrefix)
                askForPrefix();
            if (Result<> done = (this->*method.rename)(); !done)
                return done;
        }
        if (m_platform.program.isEnding())
            return {};
    }
    return {};
}

void Form1::askForPrefix()
{
    // Any answer but Yes leaves the names without the prefix, and the box empty after the batch.
    const QString prefix = trimBlanks(Text1->text());
    if (!prefix.isEmpty() &&
        m_platform.messages.show(Prompts::addPrefix(prefix), MessageBox::Buttons::YesNo, MessageBox::Icon::Information,
                                 Prompts::confirmTitle) != MessageBox::Yes)
        Text1->clear();
}

// The loop every method runs: one hand-off per entry, a rename for each selected entry, the count
// shown after every entry, as "0" before the first rename only for a method with a typed count.
// The folder list takes no input while a batch runs, so its path is read once and the folder
// opened once for the whole loop, when the first selected entry is reached.
template<typename NewName, typename Renamed>
Result<> Form1::renameSelected(Method method, NewName newName, Renamed renamedOne)
{
    const bool typedCount = namingMethod(method).typedCount;
    FileCount = File1->count();
    int renamed = 0;
    std::unique_ptr<RenameBatch> batch;
    for (int i = 0; i < FileCount; ++i) {
        m_platform.program.handOff();
        if (m_platform.program.isEnding())
            return {};
        const QString entry = File1->entry(i);
        const QString target = newName(entry);
        if (File1->isEntrySelected(i)) {
            if (!batch)
                batch = m_platform.files.beginBatch(Dir1->path());
            if (Result<> renamedThis = batch->rename(entry, target); !renamedThis)
                return renamedThis;
            ++renamed;
            renamedOne();
        }
        Label4->setText(typedCount || renamed > 0 ? QString::number(renamed) : QString());
    }
    batch.reset();
    Label4->showNow(); // the final count reaches the screen before the list is read again
    return File1->refresh();
}

namespace {
constexpr auto nothing = [] {};
} // namespace

Result<> Form1::RenamePrefix()
{
    return renameSelected(
        Method::Prefix, [this](const QString& entry) { return prefixedName(Text1->text(), entry); }, nothing);
}

Result<> Form1::RenameUpper()
{
    return renameSelected(
        Method::Upper, [](const QString& entry) { return upperName(entry); }, nothing);
}

Result<> Form1::RenameLower()
{
    return renameSelected(
        Method::Lower, [](const QString& entry) { return lowerName(entry); }, nothing);
}

Result<> Form1::RenameProper()
{
    return renameSelected(
        Method::Proper, [this](const QString& entry) { return ProperCase(entry); }, nothing);
}

Result<> Form1::RenameReplace()
{
    return renameSelected(
        Method::Replace, [this](const QString& entry) { return ReplaceStr(entry); }, nothing);
}

Result<> Form1::RenameIncrement()
{
    const StartNumber start = readStartNumber(Text2->text());
    if (start.overflow)
        return FileError::of(ErrorNumber::Overflow);
    // Only a renamed entry uses up a number; it goes on past 32767.
    qint64 number = start.value;
    // The extension follows the filter's current text; the rule runs again only when that text
    // changed, since the same text gives the same result.
    std::optional<PatternExtensions> patterns;
    const auto newName = [this, &number, &patterns](const QString& entry) {
        PadText = padText(number);
        if (const QString filter = Combo1->currentText(); !patterns || patterns->filterText() != filter) {
            ChkExt();
            patterns.emplace(filter);
        }
        return incrementName(Text1->text(), PadText, number, patterns->extensionOf(entry, ExtText));
    };
    return renameSelected(Method::Increment, newName, [&number] { ++number; });
}
