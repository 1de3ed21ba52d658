// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The form in which the lists and the Rename File dialog show a name, so that every character of
// it can be seen and two different names never look the same:
// - invisible and direction-changing format characters (zero-width space, the left-to-right and
//   right-to-left marks, embeddings, overrides and isolates, the byte order mark) are written as
//   their code, "<U+200B>": an override could otherwise make "gpj.exe" read as "exe.jpg";
// - where a name is not in its composed (NFC) form, the characters that composing would change
//   are written the same way, "e<U+0301>te.jpg", so that it stands apart from its composed twin
//   "été.jpg"; the name itself is never normalised;
// - a "<" that begins such a code in the name itself is written as "<U+003C>", so that the form
//   always reads back to one name.
// The codes are written with "<" and ">", which a drive-letter system refuses in a name, so a name
// typed to mean itself holds none. Names without any of these characters are shown as they are.
QString visibleName(const QString& name);

// The name that a visible form stands for: every "<U+XXXX>" code is read back as its character,
// the rest is kept as it is. nameFromVisible(visibleName(n)) == n for every name n.
QString nameFromVisible(const QString& shown);
