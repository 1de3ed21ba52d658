// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Upper and lower case as the desktop maps them in the suites' locale, C (as in English, no
// language's own rules): Unicode's full mappings (ß to SS, ﬁ to FI, İ to i with a dot above) and
// Greek's final sigma, but none of Turkish, Azeri or Lithuanian. Written out letter by letter for the characters the
// suites' names are made of, apart from the program and from Qt's own mapping, so that the
// program's case methods are judged against them. A character the table does not know ends the
// suite with its code: add its row rather than guess.
namespace CaseTable {
QString upper(const QString& text);
QString lower(const QString& text);

// The text as the lists, the Rename File dialog and the message boxes show it, for the same
// characters: as it is, but for the combining marks that composing would fold into the letter
// before them and the letters that composing replaces (the Kelvin sign by K), written as their
// codes, "e<U+0301>".
QString shown(const QString& text);
} // namespace CaseTable
