// SPDX-License-Identifier: GPL-3.0-or-later

#include "CodePointOrder.h"

#include "NumberWeights.h"
#include "Text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <QChar>

namespace {

int sign(qsizetype value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

constexpr char32_t notADigit = 0xFFFFFFFF;

// A digit's value in any script (Unicode's decimal digits), or notADigit.
char32_t digitValue(char32_t c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9' ? c - '0' : notADigit;
    return u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER ? char32_t(u_charDigitValue(UChar32(c))) : notADigit;
}

// The code point at `i`, and how many code units it takes; a lone surrogate stands for itself.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype& units)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    units = 1;
    return c;
}

// A run of digits from `i`: its digits' values after its leading zeros, and how many zeros.
struct Run {
    QVarLengthArray<uchar, 32> digits;
    qsizetype zeros = 0;
    qsizetype end = 0;
};

Run runAt(QStringView text, qsizetype i)
{
    Run run;
    bool leading = true;
    while (i < text.size()) {
        qsizetype units = 0;
        const char32_t value = digitValue(codePointAt(text, i, units));
        if (value == notADigit)
            break;
        if (leading && value == 0)
            ++run.zeros;
        else
            run.digits.append(uchar(value));
        leading = leading && value == 0;
        i += units;
    }
    run.end = i;
    return run;
}

// Code-point order of folded names: a run of digits by its value (after its leading zeros, the
// longer run is larger, runs of one length compare digit by digit), every other code point by
// its value. Where a run meets a character, it counts as the digit zero, so every run sorts
// between '/' and ':' whatever its value and the order stays transitive. Names equal so are told
// apart by their leading zeros (fewer first, at the first run where they differ), then by their
// folded code points.
int compareFolded(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    int zerosTie = 0;
    while (i < a.size() && j < b.size()) {
        qsizetype unitsA = 0;
        qsizetype unitsB = 0;
        const char32_t ca = codePointAt(a, i, unitsA);
        const char32_t cb = codePointAt(b, j, unitsB);
        const bool digitA = digitValue(ca) != notADigit;
        const bool digitB = digitValue(cb) != notADigit;
        if (digitA && digitB) {
            const Run runA = runAt(a, i);
            const Run runB = runAt(b, j);
            if (runA.digits.size() != runB.digits.size())
                return sign(runA.digits.size() - runB.digits.size());
            for (qsizetype k = 0; k < runA.digits.size(); ++k) {
                if (runA.digits[k] != runB.digits[k])
                    return runA.digits[k] < runB.digits[k] ? -1 : 1;
            }
            if (zerosTie == 0)
                zerosTie = sign(runA.zeros - runB.zeros);
            i = runA.end;
            j = runB.end;
            continue;
        }
        const char32_t ua = digitA ? U'0' : ca;
        const char32_t ub = digitB ? U'0' : cb;
        if (ua != ub)
            return ua < ub ? -1 : 1;
        i += unitsA;
        j += unitsB;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    if (zerosTie != 0)
        return zerosTie;
    return compareCodePoints(a, b);
}

} // namespace

int compareCodePoints(QStringView a, QStringView b)
{
    return sign(u_strCompare(reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                             reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()), true));
}

int compareCodePointOrder(QStringView a, QStringView b)
{
    const int folded = compareFolded(caseFolded(a.toString()), caseFolded(b.toString()));
    return folded != 0 ? folded : compareCodePoints(a, b);
}

void appendCodePointKey(QStringView folded, QByteArray& key)
{
    const auto put = [&](uchar value) { key.append(char(value)); };
    for (qsizetype i = 0; i < folded.size();) {
        qsizetype units = 0;
        const char32_t c = codePointAt(folded, i, units);
        if (digitValue(c) != notADigit) {
            const Run run = runAt(folded, i);
            QVarLengthArray<char, 32> digits;
            for (const uchar digit : run.digits)
                digits.append(char('0' + digit));
            if (digits.isEmpty())
                digits.append('0');
            putCodePointNumber(digits.data(), digits.size(), put);
            if (digits.size() > longestIcuNumber)
                return;
            i = run.end;
            continue;
        }
        if (c < 0x80) {
            put(uchar(c));
        } else {
            put(0x80);
            put(uchar(c >> 16));
            put(uchar(c >> 8));
            put(uchar(c));
        }
        i += units;
    }
}

QVarLengthArray<qsizetype, 8> leadingZerosOfRuns(QStringView text)
{
    QVarLengthArray<qsizetype, 8> zeros;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 0;
        if (digitValue(codePointAt(text, i, units)) != notADigit) {
            const Run run = runAt(text, i);
            zeros.append(run.zeros);
            i = run.end;
        } else {
            i += units;
        }
    }
    return zeros;
}
