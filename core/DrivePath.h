// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

// A path of the drive-letter form the program speaks: "C:\Music\a.mp3", "C:\" at a root.
struct DrivePath {
    QChar drive;       // upper case letter A to Z
    QStringList parts; // folder and file names below the root, none empty, no "." or ".."

    // "C:\Music\a.mp3"; "C:\" for the root. No trailing separator except at the root.
    QString text() const;

    bool isRoot() const { return parts.isEmpty(); }
    // The entry `name` of this folder, the name taken as a listing gives it: not split or resolved.
    DrivePath child(const QString& name) const;
    // The folder that holds this one; a root is its own parent.
    DrivePath parent() const;
    // The path the file lists hand on for their entry `name`: this folder's text, a backslash and
    // the name, so "C:\\a.mp3" in a root. The file operations read the doubled separator as one.
    QString entryText(const QString& name) const;

    friend bool operator==(const DrivePath&, const DrivePath&) = default;
};

// "\" and "/" both separate the names of a path.
constexpr bool isPathSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Parses a letter, a colon and a path. "\" and "/" both separate, runs of them count as one,
// "." and ".." are resolved on the text and never climb above the root. A text without
// a separator after the colon ("c:") is a drive text and gives nullopt, as does anything that
// does not start with a letter and a colon.
std::optional<DrivePath> parseDrivePath(const QString& text);

// The drive letter that a drive text or path starts with ("c: [label]" gives 'C'); nullopt when
// the first character is not a letter A to Z in either case.
std::optional<QChar> driveLetterOf(const QString& text);
