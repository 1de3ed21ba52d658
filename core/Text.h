// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Removes leading and trailing blanks (code 32) only; tabs and other white space stay.
QString trimBlanks(const QString& text);

// The first n code units of text; all of it when n is at least its length, nothing when n <= 0.
QString leftChars(const QString& text, qsizetype n);

// QString::toCaseFolded, with a quick way for plain ASCII, which most file names are.
QString caseFolded(const QString& text);
