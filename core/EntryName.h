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

// The names a rename of this program holds for a moment where the volume cannot rename without
// replacing in one step, or where a change of letter case needs two steps. A name of the program's
// own: "~qv-renaming-<attempt>-<code>~" and the name the file is to end up with, where <code> is
// eight hexadecimal digits of a check code of the attempt and that name, so that the name keeps
// the file's extension, the filter that listed the file still lists it, and a reader of the folder
// can tell a cut-off rename of its own from any name a user gave (a look-alike without the right
// code, or with its letter case changed, is no transit name).
QString transitName(const QString& carried, int attempt);
// A transit folder, for a name too long to carry: the same form with nothing after the last
// tilde, made empty, holding the file under the name it is to end up with; its code is the one
// of that name.
QString transitFolderName(const QString& carried, int attempt);
// How every transit name begins, for readers of raw folder entries that look for them.
inline constexpr char transitNamePrefix[] = "~qv-renaming-";
// The name a transit name carries; nullopt for any name not of that exact form: an attempt of 0
// to 99 written without leading zeros, the check code in small letters that matches it, and a
// carried name that is not empty and not itself a transit name.
std::optional<QString> transitTarget(QStringView name);
// Whether the name is of the exact form of a transit folder (its code is checked against what it
// holds, with transitFolderHolds).
bool isTransitFolderName(QStringView name);
bool transitFolderHolds(QStringView folder, QStringView inside);
// Whether a transit name for `carried` fits in one entry name of 255 bytes (and 255 UTF-16 units,
// as FAT and exFAT count); longer names go through a transit folder.
bool transitNameFits(const QString& carried);
// How many transit names a rename tries before it gives up.
inline constexpr int transitAttempts = 16;
// The modification time (seconds since 1970, UTC) of an empty file that holds a name for a moment
// on a volume without an atomic no-replace rename or hard links: 1984-06-07 08:09:10, which FAT's
// two-second steps keep. With it a leftover one is known as the program's own.
inline constexpr long long claimMark = 455443750;
