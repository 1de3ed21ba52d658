// SPDX-License-Identifier: GPL-3.0-or-later

#include "StartNumber.h"

#include "Text.h"

#include <cmath>

// Both readings share one syntax: blanks (space or tab), an optional "+" or "-" directly before
// the digits, ASCII digits with an optional fraction, and an optional exponent ("e" or "E", an
// optional sign, at least one digit). The locale contributes only its decimal and group
// separators to the test, a group separator only between two digits of the whole part. Signs,
// digits and the exponent stay ASCII because the value is read later without a locale: a number
// the test accepted must not read as something else. Radix prefixes, currency signs,
// parentheses, "inf" and "nan" are no numbers.
//
// The value reading stops at a blank inside the number ("1 2" reads as 1) as at any other
// character that cannot continue it: joining the digits of two runs would invent a value.

namespace {
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A cursor over the text, taking tokens from its front.
class Scanner {
public:
    explicit Scanner(QStringView text)
        : m_text(text)
    {
    }

    qsizetype position() const { return m_pos; }
    bool atEnd() const { return m_pos == m_text.size(); }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(m_text[m_pos]))
            ++m_pos;
    }

    bool takeOneOf(QStringView chars)
    {
        if (atEnd() || !chars.contains(m_text[m_pos]))
            return false;
        ++m_pos;
        return true;
    }

    qsizetype takeDigits()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isAsciiDigit(m_text[m_pos]))
            ++m_pos;
        return m_pos - start;
    }

    bool take(QStringView token)
    {
        if (token.isEmpty() || !m_text.sliced(m_pos).startsWith(token))
            return false;
        m_pos += token.size();
        return true;
    }

    // The token, only where a digit follows it.
    bool takeBeforeDigit(QStringView token)
    {
        const qsizetype next = m_pos + token.size();
        if (next >= m_text.size() || !isAsciiDigit(m_text[next]))
            return false;
        return take(token);
    }

    // An exponent is taken whole or not at all: "1e" and "1e+" end before the "e".
    void takeExponent()
    {
        const qsizetype start = m_pos;
        if (takeOneOf(u"eE")) {
            takeOneOf(u"+-");
            if (takeDigits() > 0)
                return;
        }
        m_pos = start;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};
} // namespace

bool readsAsNumber(const QString& text, const QLocale& locale)
{
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    Scanner scan(text);
    scan.skipBlanks();
    scan.takeOneOf(u"+-");
    qsizetype digits = scan.takeDigits();
    while (digits > 0 && scan.takeBeforeDigit(group))
        digits += scan.takeDigits();
    if (scan.take(decimal))
        digits += scan.takeDigits();
    if (digits == 0)
        return false;
    scan.takeExponent();
    scan.skipBlanks();
    return scan.atEnd();
}

double leadingNumber(const QString& text)
{
    Scanner scan(text);
    scan.skipBlanks();
    const qsizetype start = scan.position();
    scan.takeOneOf(u"+-");
    qsizetype digits = scan.takeDigits();
    if (scan.take(u"."))
        digits += scan.takeDigits();
    if (digits == 0)
        return 0;
    scan.takeExponent();
    // What was taken is C syntax; beyond the double range this gives an infinity or 0.
    return QLocale::c().toDouble(QStringView(text).sliced(start, scan.position() - start));
}

StartNumber readStartNumber(const QString& text, const QLocale& locale)
{
    if (!readsAsNumber(text, locale))
        return {};
    // nearbyint in the default rounding mode rounds ties to the even neighbour.
    const double rounded = std::nearbyint(leadingNumber(trimBlanks(text)));
    if (!(rounded >= -32768 && rounded <= 32767))
        return {true, 1};
    return {false, int(rounded)};
}
