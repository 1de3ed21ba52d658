// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

// Rules for one entry name as a drive-letter system judges it.

// Whether the name holds a character such a system refuses in a name: * ? " < > | : or a control
// character from U+0001 to U+001F. FAT, exFAT, NTFS and SMB volumes cannot hold such a name, so
// the program never makes one (names already on disk stay usable as old names).
bool hasRefusedCharacter(QStringView name);

// Whether two names differ in letter case alone (not identical, equal once case folded).
bool differsInCaseOnly(const QString& a, const QString& b);
