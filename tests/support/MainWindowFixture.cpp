// SPDX-License-Identifier: GPL-3.0-or-later

#include "MainWindowFixture.h"

#include "DirListBox.h"
#include "FileListBox.h"
#include "Form2.h"
#include "MethodRows.h"
#include "ResultText.h"
#include "Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Drives a real main window with simulated mouse and keyboard input over a temporary drive, then
// checks what became of the drive and the message boxes. startIn prepares files and settings, then
// calls start, which builds the window from them; the input helpers and entries() dereference that
// window, so one of the two must have run first. Checks read the drive and the recorded boxes from
// `env`, which outlives the window. nothingLeftOpen is static and looks at the whole application,
// so it passes only once the fixture's window has been destroyed.
MainWindowFixture::MainWindowFixture()
    : m_previousFolder(QDir::currentPath())
{
    QDir::setCurrent(env.drive.hostRoot());
}

MainWindowFixture::~MainWindowFixture()
{
    // The window goes while the current folder is still the drive's root. `env` is destroyed only
    // after this body, when neither the window nor the current folder uses its drive any more.
    m_form.reset();
    QDir::setCurrent(m_previousFolder);
}

bool MainWindowFixture::storeSetting(const QString& key, const QString& value)
{
    if (env.settings.store(Settings::organisation, Settings::section, {{key, value}}).ok())
        return true;
    qWarning("setting %s could not be stored", qPrintable(key));
    return false;
}

QString MainWindowFixture::storedSetting(const QString& key)
{
    // A missing value comes back as "<absent>", so that a test can tell it from a stored empty
    // string.
    return env.settings.read(Settings::organisation, Settings::section, {key})
        .value(0)
        .value_or(QStringLiteral("<absent>"));
}

Form1& MainWindowFixture::start(FileSystem* files, Program* program)
{
    const Platform platform = env.platform();
    // Only the file operations and the program can be replaced; the rest comes from `env`. On a
    // second start the new window is built before the assignment destroys the old one.
    m_form =
        std::make_unique<Form1>(Platform{platform.drives, files ? *files : platform.files, platform.settings,
                                         platform.pictures, platform.messages, program ? *program : platform.program});
    m_form->Form_Load();
    m_form->showCentred();
    // Only a warning here: the window is returned even when it was not exposed.
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("main window not exposed");
    return *m_form;
}

bool MainWindowFixture::startIn(const QString& folder, const QString& filter, const QStringList& names,
                                FileSystem* files, Program* program)
{
    QStringList paths;
    // "Music" and "a.mp3" give "Music/a.mp3"; for the root the name stands alone, without a
    // leading slash.
    for (const QString& name : names)
        paths << (folder.isEmpty() ? name : folder + QLatin1Char('/') + name);
    if (!env.drive.createFolder(folder) || !env.drive.createFiles(paths))
        return false;
    // Both must be stored before start(), since the window takes them up as it loads.
    if (!storeSetting(Settings::lastFolder, TestDrive::drivePath(folder)) || !storeSetting(Settings::fileType, filter))
        return false;
    start(files, program);
    // start() does not report a window that stays unexposed, so it is asked again here to make the
    // helper fail.
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        return false;
    if (m_form->Dir1->path() != TestDrive::drivePath(folder)) {
        qWarning("the window shows %s, not %s", qPrintable(m_form->Dir1->path()),
                 qPrintable(TestDrive::drivePath(folder)));
        return false;
    }
    return true;
}

Form1& MainWindowFixture::activate()
{
    QApplication::setActiveWindow(m_form.get());
    return *m_form;
}

void MainWindowFixture::typeFilter(const QString& text)
{
    QLineEdit* edit = m_form->Combo1->lineEdit();
    // The old text goes with one Delete, then each character is a key press of its own, so the
    // box's handlers run on the states in between as well.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Clicks follow the list's order, not that of `names`. With no names nothing is clicked, the
// former selection stays and the result is true. A name given twice but listed once makes it
// false: one found, two wanted.
bool MainWindowFixture::selectEntries(const QStringList& names)
{
    FileListBox* list = m_form->File1;
    bool first = true;
    int found = 0;
    for (int i = 0; i < list->count(); ++i) {
        if (!names.contains(list->entry(i)))
            continue;
        ++found;
        const QModelIndex index = list->model()->index(i, 0);
        // The click goes to a point in the viewport, so the row has to be scrolled into it before
        // its rectangle is asked for.
        list->scrollTo(index);
        // The first click has no modifier and drops any earlier selection; Ctrl then adds the
        // others to it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                          list->visualRect(index).center());
        first = false;
    }
    if (found == names.size())
        return true;
    qWarning("only %d of the %d entries to select are listed", found, int(names.size()));
    return false;
}

bool MainWindowFixture::clickEntry(const QString& name, Qt::KeyboardModifiers modifiers)
{
    FileListBox* list = m_form->File1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->entry(i) != name)
            continue;
        const QModelIndex index = list->model()->index(i, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(index).center());
        return true;
    }
    qWarning("no entry %s", qPrintable(readableName(name)));
    return false;
}

void MainWindowFixture::selectAll()
{
    m_form->File1->setFocus();
    m_form->File1->selectAll();
}

Form2* MainWindowFixture::openRenameDialog(const QString& entry)
{
    if (!clickEntry(entry))
        return nullptr;
    QTest::keyClick(m_form->File1, Qt::Key_Return);
    // Looked for as soon as the key press returns, without waiting, so the dialog must be shown
    // within that event. One that exists but is hidden counts as not opened.
    if (m_form->form2Exists() && m_form->form2().isVisible())
        return &m_form->form2();
    qWarning("Enter on %s opened no Rename File dialog", qPrintable(readableName(entry)));
    return nullptr;
}

Form2* MainWindowFixture::startRenaming(const QStringList& names, const QString& entry, const QString& typed,
                                        bool active)
{
    if (!startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3"), names))
        return nullptr;
    if (active)
        activate();
    Form2* dialog = openRenameDialog(entry);
    // Null leaves the name the dialog proposes, while an empty but non-null string clears the box.
    // The text is set at once, without key presses.
    if (dialog && !typed.isNull())
        dialog->Text1->setText(typed);
    return dialog;
}

QStringList MainWindowFixture::entries() const
{
    QStringList names;
    for (int i = 0; i < m_form->File1->count(); ++i)
        names << m_form->File1->entry(i);
    return names;
}

bool MainWindowFixture::runBatch(Method method, const MethodInputs& inputs, bool report)
{
    auto* option = m_form->findChild<QRadioButton*>(QLatin1String(methodRow(method).option));
    if (!option) {
        qWarning("no option button %s", methodRow(method).option);
        return false;
    }
    // Near the left edge, by the indicator: a radio button ignores clicks beyond its indicator and
    // label, where the centre of a wide one can lie.
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    if (!option->isChecked()) {
        qWarning("%s is not taken", qPrintable(option->objectName()));
        return false;
    }
    m_form->Text1->setText(inputs.prefix);
    m_form->Text3->setText(inputs.from);
    m_form->Text4->setText(inputs.to);
    m_form->Check2->setChecked(false);
    selectAll();
    // Queued before the click, because the batch runs, and asks, inside it.
    if (report)
        env.messages.expect(MessageBox::Ok);
    QTest::mouseClick(m_form->Command1, Qt::LeftButton);
    // With `report`, an answer still pending means that the report never came. True says nothing
    // about the renaming itself: driveIs and reportedOnly check that.
    if (env.messages.pending() == 0)
        return true;
    qWarning("%d queued answers left unused", env.messages.pending());
    return false;
}

bool MainWindowFixture::reportedOnly(const QString& description) const
{
    const QList<ScriptedMessageBox::Shown>& shown = env.messages.shown();
    if (shown.size() != 1) {
        qWarning("%d boxes came, not the report alone", int(shown.size()));
        return false;
    }
    const ScriptedMessageBox::Shown& box = shown.first();
    const QString expected = batchReport(description);
    // Each difference gets its own warning before the combined result, so one failed run shows all
    // of them.
    if (box.prompt != expected)
        qWarning("the box says \"%s\", not \"%s\"", qPrintable(readableName(box.prompt)),
                 qPrintable(readableName(expected)));
    if (box.buttons != MessageBox::Buttons::Ok || box.icon != MessageBox::Icon::Information)
        qWarning("the report's buttons or icon are not OK and Information");
    if (box.title != QLatin1String("QuorVane - Error"))
        qWarning("the report's title is \"%s\"", qPrintable(box.title));
    return box.prompt == expected && box.buttons == MessageBox::Buttons::Ok &&
           box.icon == MessageBox::Icon::Information && box.title == QLatin1String("QuorVane - Error");
}

bool MainWindowFixture::driveIs(const DriveSnapshot& expected) const
{
    const DriveSnapshot now = snapshot();
    if (now == expected)
        return true;
    qWarning("drive C is not as expected:\n%s", qPrintable(expected.difference(now)));
    return false;
}

bool MainWindowFixture::nothingLeftOpen()
{
    // Waiting runs the event loop, which lets closing windows finish. Hidden top-level widgets
    // count too.
    const bool closed = QTest::qWaitFor([] { return QApplication::topLevelWidgets().isEmpty(); });
    if (!closed) {
        for (const QWidget* window : QApplication::topLevelWidgets())
            qWarning("left open: %s \"%s\"%s", window->metaObject()->className(), qPrintable(window->objectName()),
                     window->isVisible() ? " (visible)" : "");
    }
    // Taken even when a window is left open, so that unused answers do not carry over into the
    // next test's check.
    const int unused = ScriptedMessageBox::takeUnusedAnswers();
    if (unused > 0)
        qWarning("%d scripted answers were never asked for", unused);
    return closed && unused == 0;
}

// reportedOnly compares the whole prompt with this, so spelling, spaces and carriage returns must
// match the program's text exactly. Only the end of point 5 varies: "Disk full" gives "5. Error :
// Disk full".
QString MainWindowFixture::batchReport(const QString& description)
{
    // Written out as the user reads it, lines ended by a carriage return.
    return QStringLiteral("Cannot Continue, The following may be the cause for error : \r"
                          "=====================================\r"
                          "1. Badfilename or Extension (Special characters)\r"
                          "2. Files on a CD (Read only files)\r"
                          "3. Filename already exists (Try a different Prefix)\r"
                          "4. File is beign used by other application (Close open files)\r"
                          "5. Error : ") +
           description + QStringLiteral("\r=====================================");
}
