// SPDX-License-Identifier: GPL-3.0-or-later

#include "NaturalOrder.h"

#include "Text.h"

#include <algorithm>

namespace {
int sign(qsizetype value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}
// Both names are read as runs of digits and single code units. A run of digits sorts by its
// value: after its leading zeros, a longer run is larger, and runs of one length compare digit by
// digit, so no run is too long to compare. Code units compare by value; as no digit run can meet
// a digit there, every run sorts between '/' and ':' whatever its value, and the order stays
// transitive. Names equal that way are told apart by their leading zeros (fewer first, at the
// first run where they differ), and at last by plain code unit order. `unit` folds each code
// unit as it is read, or leaves it.
template<char16_t (*unit)(char16_t)> int compareRuns(QStringView first, QStringView second)
{
    const char16_t* a = first.utf16();
    const char16_t* b = second.utf16();
    const qsizetype sizeA = first.size();
    const qsizetype sizeB = second.size();
    qsizetype i = 0;
    qsizetype j = 0;
    int zerosTie = 0;
    while (i < sizeA && j < sizeB) {
        const char16_t ca = unit(a[i]);
        const char16_t cb = unit(b[j]);
        if (isAsciiDigit(ca) && isAsciiDigit(cb)) {
            const qsizetype zerosStartA = i;
            const qsizetype zerosStartB = j;
            while (i < sizeA && a[i] == u'0')
                ++i;
            while (j < sizeB && b[j] == u'0')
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
                    return a[digitsStartA + k] < b[digitsStartB + k] ? -1 : 1;
            }
            if (zerosTie == 0)
                zerosTie = sign((digitsStartA - zerosStartA) - (digitsStartB - zerosStartB));
            continue;
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < sizeA || j < sizeB)
        return i < sizeA ? 1 : -1;
    if (zerosTie != 0)
        return zerosTie;
    const qsizetype common = std::min(sizeA, sizeB);
    for (qsizetype k = 0; k < common; ++k) {
        const char16_t ca = unit(a[k]);
        const char16_t cb = unit(b[k]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return sign(sizeA - sizeB);
}
} // namespace

int naturalCompareFolded(const QString& foldedA, const QString& foldedB)
{
    return compareRuns<asIs>(foldedA, foldedB);
}

int naturalCompareFoldingAscii(QStringView a, QStringView b)
{
    return compareRuns<foldAscii>(a, b);
}

int naturalCompare(const QString& a, const QString& b)
{
    const int folded = naturalCompareFolded(caseFolded(a), caseFolded(b));
    if (folded != 0)
        return folded;
    return sign(QStringView(a).compare(QStringView(b), Qt::CaseSensitive));
}
