// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Rules for one entry name as a drive-letter system judges it.

// Whether the character is one such a system refuses in a name: * ? " < > | : or a control
// character from U+0001 to U+001F. FAT, exFAT, NTFS and SMB volumes cannot hold it.
bool isRefusedCharacter(QChar c);
// Whether the name holds a refused character.
bool hasRefusedCharacter(QStringView name);
// Whether renaming `oldName` to `newName` would add a refused character: the new name holds one
// of them more often than the old name does. The program never makes a name that a stick cannot
// hold, but a name that already holds such a character keeps it through any rename that leaves
// it, and an unchanged name is never refused.
bool addsRefusedCharacter(QStringView oldName, QStringView newName);

// Whether two names differ in letter case alone (not identical, equal once case folded).
bool differsInCaseOnly(const QString& a, const QString& b);

// The name a file holds for a moment while a rename goes the two-step way through a free name
// (a change of letter case on a volume that ignores case): "~qv-renaming-<attempt>~" and the
// name the file is to end up with, so the name keeps the file's extension, the filter that listed
// the file still lists it, and a reader of the folder can finish a change that was cut off.
QString transitName(const QString& carried, int attempt);
// How every transit name begins, for readers of raw folder entries that look for them.
inline constexpr char transitNamePrefix[] = "~qv-renaming-";
// The name a transit name carries; nullopt for any name not of that exact form. The attempt is
// 0 to 99 written without leading zeros, and the carried name is not empty.
std::optional<QString> transitTarget(QStringView name);
// How many transit names a rename tries before it gives up.
inline constexpr int transitAttempts = 16;
