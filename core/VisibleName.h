// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The form in which the lists, the Rename File dialog and the message boxes show a name, so that
// every character of it can be seen and two different names never look the same:
// - the characters that show nothing of their own or the same as another (controls, format and
//   direction-changing characters, line and paragraph separators, spaces other than U+0020,
//   default ignorable code points; CodedCharacters.h) are written as their code: "a<U+200B>.jpg",
//   "a<U+00A0>b.jpg", "<U+202E>gpj.exe", "line<U+000A>break.mp3";
// - where a name is not in its composed (NFC) form, the characters that composing would change
//   are written the same way, "e<U+0301>te.jpg", so that it stands apart from its composed twin
//   "été.jpg"; the name itself is never normalised;
// - a "<" that begins a code that would be read back is written as "<U+003C>", so that the form
//   always reads back to one name; other "<" stay as they are ("clean<U+0041>.mp3").
// Names without any of these characters are shown as they are.
QString visibleName(QString name);

// The name that a visible form stands for: a code "<U+XXXX>" is read back as its character only
// when it is spelt as visibleName spells it and stands for a character that a shown name can
// hold as a code (mayBeCoded); every other text, "<U+0041>" or "<U+002F>" among it, is kept as
// it is, so that typing a code never yields a letter, a dot or a separator.
// nameFromVisible(visibleName(n)) == n for every name n.
QString nameFromVisible(const QString& shown);
