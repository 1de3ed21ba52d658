// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Natural, case-insensitive order: runs of digits compare by value, so track2 sorts before
// track10. Ties are broken by the plain text so that the order is total.
int naturalCompare(const QString& a, const QString& b);

// The same order on names already case folded, for sorting many names folded once each.
int naturalCompareFolded(const QString& foldedA, const QString& foldedB);

// The same order on names folded as they are read: ASCII letters by their lower case. Exact for
// names of ASCII only; pass any other name folded already. Spares a folded copy of each name.
int naturalCompareFoldingAscii(QStringView a, QStringView b);
