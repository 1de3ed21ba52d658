// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QStringView>
#include <QVarLengthArray>

// The C locale's order of names, code points with numbers by value, and the pieces every order
// tells names apart by where its collation finds them equal.

// Code-point order of two names: their case-folded code points, a run of digits (of any script)
// by its value; then fewer leading zeros first; then the names' own code points.
int compareCodePointOrder(QStringView a, QStringView b);

// The key of a case-folded name in that order: ASCII in one byte and other code points in four
// (0x80, then the code point's three bytes), each run of digits as NumberWeights.h writes it.
void appendCodePointKey(QStringView folded, QByteArray& key);

// The leading zeros of each run of digits of a text, in order.
QVarLengthArray<qsizetype, 8> leadingZerosOfRuns(QStringView text);

// Below 0, 0 or above 0 as `a`'s code points come before, are, or come after `b`'s.
int compareCodePoints(QStringView a, QStringView b);
