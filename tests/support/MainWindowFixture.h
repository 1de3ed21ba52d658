// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CountLabel.h"
#include "DriveSnapshot.h"
#include "Form1.h"
#include "NamingOracle.h"
#include "TestPlatform.h"

#include <QString>
#include <QStringList>

#include <memory>

// A main window over a test platform: drive C on a temporary folder, settings in another,
// scripted message boxes. The process's current folder is the drive's root while it lives.
//
// The helpers that can fail return false and say why in a warning, for the caller to check:
// QVERIFY(fixture.startIn("Music", " *.mp3")). A check inside a helper would not stop the test.
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();

    // Writes a setting the next start reads.
    [[nodiscard]] bool storeSetting(const QString& key, const QString& value);
    QString storedSetting(const QString& key);

    // Creates the window, runs its load handler and shows it, as the program does. `files`
    // stands in for the real file operations where a test wraps them, `program` for the test's
    // program with its hook between two entries (the real one has none).
    Form1& start(FileSystem* files = nullptr, Program* program = nullptr);
    // Creates `names` in `folder` (a drive-relative path written with "/", "" for the root; each
    // file holding its relative path), stores the folder and the filter as the last session's and
    // starts. False when a file, the folder or a setting cannot be made or the window does not
    // come up on the folder.
    [[nodiscard]] bool startIn(const QString& folder, const QString& filter, const QStringList& names = {},
                               FileSystem* files = nullptr, Program* program = nullptr);
    Form1& form() { return *m_form; }
    // Destroys the window now, as the end of the program does.
    void destroyForm() { m_form.reset(); }
    // Makes the window the active one, as the window manager does for a window the user clicks;
    // off screen no window is active by itself.
    Form1& activate();

    // Puts text into the filter box as a user typing it would, one character at a time.
    void typeFilter(const QString& text);
    // Selects the entries of the file list with these names (clicking, Ctrl for the rest); false
    // when one of them is not listed.
    [[nodiscard]] bool selectEntries(const QStringList& names);
    // Clicks one entry as a user would, which makes it current and the only one selected; false
    // when it is not listed.
    [[nodiscard]] bool clickEntry(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void selectAll();
    // Clicks the entry and presses Enter on it, which opens the Rename File dialog; null when the
    // entry is not listed or no dialog shows.
    [[nodiscard]] Form2* openRenameDialog(const QString& entry);
    // Starts in "Music" on `names` with the filter " *.mp3", the window made active first when
    // `active`, opens the dialog on `entry` and types `typed` into its name box unless that is
    // null; null when the window or the dialog does not come up.
    [[nodiscard]] Form2* startRenaming(const QStringList& names, const QString& entry, const QString& typed = QString(),
                                       bool active = false);
    // The names the file list shows, in its order.
    QStringList entries() const;

    // Clicks the method's option, fills the prefix and replace boxes, turns the confirmation off,
    // selects every entry and clicks Rename; `report` answers the error report that must come with
    // OK. False when the option is not taken or a queued answer is left unused.
    [[nodiscard]] bool runBatch(Method method, const MethodInputs& inputs = {}, bool report = false);
    // Whether exactly one box came, the report of a failed batch with this description.
    [[nodiscard]] bool reportedOnly(const QString& description) const;

    // Everything on drive C now, to compare with later.
    DriveSnapshot snapshot() const { return DriveSnapshot::of(env.drive.hostRoot()); }
    // Whether drive C is exactly `expected`: a snapshot from before for "unchanged", or a model's
    // state. The difference goes to a warning.
    [[nodiscard]] bool driveIs(const DriveSnapshot& expected) const;

    // The eight-line report of a failed batch, with the failure's description in its fifth point.
    static QString batchReport(const QString& description);

    // For every GUI suite's cleanup(): whether all top-level windows are gone (waiting for those
    // closing) and every answer a scripted message box was given since the last call was asked for.
    [[nodiscard]] static bool nothingLeftOpen();

    TestPlatform env;

private:
    QString m_previousFolder;
    std::unique_ptr<Form1> m_form;
};
