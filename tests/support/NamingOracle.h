// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DriveSnapshot.h"
#include "NamingMethods.h"
#include "Result.h"

#include <QString>

// What a batch, the Rename File dialog or a delete must leave on drive C, predicted without the
// program's own code: the new names from the naming rules written out again here, the letter
// case from CaseTable, the outcome of each file operation from a model of a POSIX folder tree
// that never replaces a file.

struct MethodInputs {
    QString prefix; // Text1
    QString from;   // Text3
    QString to;     // Text4
};

// The locale whose case mapping CaseTable writes out, C, made the program's own whatever the
// shell's: in the environment (LC_ALL), where the program reads the user's locale, and as Qt's
// default locale, which reads the start number. A suite that judges names by this oracle calls it
// first.
void useTheOraclesLocale();

// The new entry name of `entry`; `number` and `extension` only for the incremental method.
QString predictedName(Method method, const QString& entry, const MethodInputs& inputs, qint64 number = 0,
                      const QString& extension = QString());

// Blanks (code 32) off both ends, and nothing else.
QString withoutBlanks(const QString& text);

// Whether the filter box's text lists this name: its patterns, split at ";" and without their
// blanks, * and ? as wildcards, letter case ignored; "*.*" lists every name.
bool filterLists(const QString& filter, const QString& name);

// The extension the incremental method ends the entry's new name with: from the filter's last
// ".", or, where the filter holds several patterns, from the last "." of the first one that lists
// the entry.
QString incrementExtension(const QString& filter, const QString& entry);

// The description the program shows for an error number, as the design's table gives it.
QString errorDescription(int number);

// Drive C as a tree of entries, changed as the host would change it. Error numbers are those the
// program must report: 52 a bad or too long name (or one that adds * ? " < > | : or a control
// character the old name does not hold as often), 53 no such file, 58 taken (also by another entry in another letter
// case), 75 read-only on delete, 76 a folder of the new path missing.
class DriveModel {
public:
    explicit DriveModel(DriveSnapshot start)
        : m_state(std::move(start))
    {
    }

    // A rename that succeeds leaves the moved file in the model.
    Result<> rename(const QString& oldPath, const QString& newPath);
    Result<> remove(const QString& path);
    // Another program made this entry (a relative host path).
    void create(const QByteArray& hostPath, const DriveSnapshot::Entry& entry) { m_state.entries[hostPath] = entry; }

    const DriveSnapshot& state() const { return m_state; }

    // The relative host path of a drive-letter path on C ("C:\Work\a.mp3" gives "Work/a.mp3");
    // `ok` is false when the path names no entry the host can carry.
    static QByteArray hostPath(const QString& drivePath, bool* ok = nullptr);

private:
    // Whether the folders above these parts can be reached: 52 a name too long, 76 a folder missing.
    Result<> walkParents(const QList<QByteArray>& parts) const;

    DriveSnapshot m_state;
};
