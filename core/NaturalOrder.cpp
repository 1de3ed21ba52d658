// SPDX-License-Identifier: GPL-3.0-or-later

#include "NaturalOrder.h"

#include "Text.h"

namespace {
int sign(qsizetype value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}
} // namespace

// Both names are read as runs of digits and single code units. A run of digits sorts by its
// value: after its leading zeros, a longer run is larger, and runs of one length compare digit by
// digit, so no run is too long to compare. Code units compare by value; as no digit run can meet
// a digit there, every run sorts between '/' and ':' whatever its value, and the order stays
// transitive. Names equal that way are told apart by their leading zeros (fewer first, at the
// first run where they differ), and at last by plain code unit order.
int naturalCompareFolded(const QString& foldedA, const QString& foldedB)
{
    const QChar* a = foldedA.constData();
    const QChar* b = foldedB.constData();
    const qsizetype sizeA = foldedA.size();
    const qsizetype sizeB = foldedB.size();
    qsizetype i = 0;
    qsizetype j = 0;
    int zerosTie = 0;
    while (i < sizeA && j < sizeB) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            const qsizetype zerosStartA = i;
            const qsizetype zerosStartB = j;
            while (i < sizeA && a[i] == QLatin1Char('0'))
                ++i;
            while (j < sizeB && b[j] == QLatin1Char('0'))
                ++j;
            const qsizetype digitsStartA = i;
            const qsizetype digitsStartB = j;
            while (i < sizeA && isAsciiDigit(a[i]))
                ++i;
            while (j < sizeB && isAsciiDigit(b[j]))
                ++j;
            const qsizetype lengthA = i - digitsStartA;
            const qsizetype lengthB = j - digitsStartB;
            if (lengthA != lengthB)
                return sign(lengthA - lengthB);
            for (qsizetype k = 0; k < lengthA; ++k) {
                if (a[digitsStartA + k] != b[digitsStartB + k])
                    return a[digitsStartA + k].unicode() < b[digitsStartB + k].unicode() ? -1 : 1;
            }
            if (zerosTie == 0)
                zerosTie = sign((digitsStartA - zerosStartA) - (digitsStartB - zerosStartB));
            continue;
        }
        if (a[i] != b[j])
            return a[i].unicode() < b[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < sizeA || j < sizeB)
        return i < sizeA ? 1 : -1;
    if (zerosTie != 0)
        return zerosTie;
    return sign(QStringView(foldedA).compare(QStringView(foldedB), Qt::CaseSensitive));
}

int naturalCompare(const QString& a, const QString& b)
{
    const int folded = naturalCompareFolded(caseFolded(a), caseFolded(b));
    if (folded != 0)
        return folded;
    return sign(QStringView(a).compare(QStringView(b), Qt::CaseSensitive));
}
