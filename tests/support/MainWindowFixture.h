// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CountLabel.h"
#include "Form1.h"
#include "TestPlatform.h"

#include <QString>
#include <QStringList>

#include <memory>

// A main window over a test platform: drive C on a temporary folder, settings in another,
// scripted message boxes. The process's current folder is the drive's root while it lives.
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();

    // Writes a setting the next start reads.
    void storeSetting(const QString& key, const QString& value);
    QString storedSetting(const QString& key);

    // Creates the window, runs its load handler and shows it, as the program does. `files`
    // stands in for the real file operations where a test wraps them.
    Form1& start(FileSystem* files = nullptr);
    Form1& form() { return *m_form; }

    // Puts text into the filter box as a user typing it would, one character at a time.
    void typeFilter(const QString& text);
    // Selects the entries of the file list with these names (clicking, Ctrl for the rest).
    void selectEntries(const QStringList& names);
    // Clicks one entry as a user would, which makes it current and the only one selected.
    void clickEntry(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void selectAll();
    // The names the file list shows, in its order.
    QStringList entries() const;

    // The eight-line report of a failed batch, with the failure's description in its fifth point.
    static QString batchReport(const QString& description);

    TestPlatform env;

private:
    QString m_previousFolder;
    std::unique_ptr<Form1> m_form;
};
