// SPDX-License-Identifier: GPL-3.0-or-later

// The Rename command and the six batch methods.
#include "Form1.h"

#include "BatchInputGuard.h"
#include "BatchLoop.h"
#include "CountLabel.h"
#include "DirListBox.h"
#include "DriveListBox.h"
#include "ExtensionRule.h"
#include "FileListBox.h"
#include "FileSystem.h"
#include "Form2.h"
#include "MessageBox.h"
#include "MethodBindings.h"
#include "NamingRules.h"
#include "Program.h"
#include "Prompts.h"
#include "StartNumber.h"
#include "Text.h"
#include "VisibleName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <utility>

namespace {
// A close of the window (Exit, the close box, the system's end) stops a running batch at the next
// entry, before the unload handler stores anything.
class StopOnClose final : public QObject {
public:
    StopOnClose(QWidget& window, BatchLoop& loop)
        : m_window(window)
        , m_loop(loop)
    {
        m_window.installEventFilter(this);
    }
    ~StopOnClose() override { m_window.removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            m_loop.stop();
        return false;
    }

private:
    QWidget& m_window;
    BatchLoop& m_loop;
};
} // namespace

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
    for (const MethodBinding& method : methodBindings)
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
    for (const MethodBinding& method : methodBindings) {
        if ((this->*method.button)->isChecked()) {
            if (namingMethod(method.method).asksForPrefix)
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

// One method's pass over the entries the file list shows when it begins: the work list is taken
// from the list's model once, and the list is read again once the pass is done. The window takes
// no input to the lists, the boxes or the options while a batch runs, so the entries, the folder
// and the texts the rule took at the start are what a reading at each entry would give.
Result<> Form1::runMethod(Method method, NameRule rule)
{
    WorkList work = File1->listModel().workList();
    FileCount = work.count();
    // The folder list's path is the folder of every entry. The file list hands the batch the
    // folder's names it holds, while its watch vouches for them.
    BatchLoop loop(
        namingMethod(method), std::move(rule), std::move(work), [this] { return File1->beginBatch(Dir1->path()); },
        *Label4, m_platform.program);
    const StopOnClose stopOnClose(*this, loop);
    if (Result<> done = loop.run(); !done || m_platform.program.isEnding())
        return done;
    return File1->refresh();
}

Result<> Form1::RenamePrefix()
{
    return runMethod(Method::Prefix,
                     [prefix = Text1->text()](const QString& entry, int) { return prefixedName(prefix, entry); });
}

Result<> Form1::RenameUpper()
{
    return runMethod(Method::Upper, [](const QString& entry, int) { return upperName(entry); });
}

Result<> Form1::RenameLower()
{
    return runMethod(Method::Lower, [](const QString& entry, int) { return lowerName(entry); });
}

Result<> Form1::RenameProper()
{
    // ProperCase reads nothing of the window: the batch's thread may call it.
    return runMethod(Method::Proper, [this](const QString& entry, int) { return ProperCase(entry); });
}

Result<> Form1::RenameReplace()
{
    // ReplaceStr of every entry, with the two boxes as they read now.
    return runMethod(Method::Replace, [from = nameFromVisible(Text3->text()), to = nameFromVisible(Text4->text())](
                                          const QString& entry, int) { return replaceChar(entry, from, to); });
}

Result<> Form1::RenameIncrement()
{
    // The start number comes first: one out of range renames nothing.
    const StartNumber start = readStartNumber(Text2->text());
    if (start.overflow)
        return FileError::of(ErrorNumber::Overflow);
    const auto pad = std::make_shared<QString>(PadText);
    const Result<> done = runMethod(Method::Increment, incrementRule(start.value, pad));
    PadText = *pad;
    return done;
}

NameRule Form1::incrementRule(qint64 first, std::shared_ptr<QString> pad)
{
    // The filter takes no input while the batch runs: the extension rule, which follows its text,
    // gives the same result at every entry, so it runs once, here.
    ChkExt();
    // Only a renamed entry uses up a number; it goes on past 32767. `pad` is PadText as each entry
    // set it, for the window once the pass is over.
    return [first, pad = std::move(pad), prefix = Text1->text(), extension = ExtText,
            patterns = PatternExtensions(Combo1->currentText())](const QString& entry, int renamed) {
        const qint64 number = first + renamed;
        *pad = padText(number);
        return incrementName(prefix, *pad, number, patterns.extensionOf(entry, extension));
    };
}
