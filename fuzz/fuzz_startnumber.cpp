// SPDX-License-Identifier: GPL-3.0-or-later

// The start number against two readings of our own: a regular expression of the number syntax
// for the locale-aware test, and the C library's strtod for the leading number.

#include "FuzzInput.h"

#include "StartNumber.h"
#include "Text.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace {
struct LocaleCase {
    QLocale locale;
    QRegularExpression number;
};

// Blanks, a sign right before the digits, a whole part whose digit runs the group separator
// joins, a fraction after the decimal point, an exponent, blanks; a digit somewhere before
// the exponent.
QRegularExpression numberSyntax(const QLocale& locale)
{
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString decimal = QRegularExpression::escape(locale.decimalPoint());
    const QString mantissa = QStringLiteral("(?:[0-9]+(?:%1[0-9]+)*(?:%2[0-9]*)?|%2[0-9]+)").arg(group, decimal);
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QStringLiteral("[ \\t]*[+-]?%1(?:[eE][+-]?[0-9]+)?[ \\t]*").arg(mantissa)));
}

const std::vector<LocaleCase>& localeCases()
{
    static const std::vector<LocaleCase> cases = [] {
        std::vector<LocaleCase> list;
        for (const QLocale& locale :
             {QLocale::c(), QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)})
            list.push_back({locale, numberSyntax(locale)});
        return list;
    }();
    return cases;
}

// What strtod reads of the longest run of characters that can belong to a decimal number:
// everything else ends the number anyway, and the run holds no "x", "inf" or "nan".
double strtodReading(const QString& text)
{
    QByteArray run;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.' || u == u'e' || u == u'E' || u == u' ' ||
              u == u'\t'))
            break;
        run += char(u);
    }
    return std::strtod(run.constData(), nullptr);
}

void checkLocale(const QString& text, const LocaleCase& c)
{
    const QByteArray where = shown(text) + " in " + c.locale.name().toLatin1();
    const bool isNumber = readsAsNumber(text, c.locale);
    QV_FUZZ_CHECK(isNumber == c.number.match(text).hasMatch(), "text %s", where.constData());

    const StartNumber start = readStartNumber(text, c.locale);
    if (!isNumber) {
        QV_FUZZ_CHECK(!start.overflow && start.value == 1, "text %s", where.constData());
        return;
    }
    const double rounded = std::nearbyint(strtodReading(trimBlanks(text)));
    const bool fits = rounded >= -32768 && rounded <= 32767;
    QV_FUZZ_CHECK(start.overflow == !fits, "text %s", where.constData());
    if (fits)
        QV_FUZZ_CHECK(start.value == int(rounded), "text %s gives %d", where.constData(), start.value);

    // Blanks around change nothing.
    const StartNumber padded = readStartNumber(QLatin1Char(' ') + text + QLatin1Char(' '), c.locale);
    QV_FUZZ_CHECK(padded.overflow == start.overflow && padded.value == start.value, "text %s", where.constData());

    // A sign in front of an unsigned number: "+" changes nothing, "-" negates.
    if (!text.isEmpty() && text.front() >= u'0' && text.front() <= u'9') {
        const StartNumber plus = readStartNumber(QLatin1Char('+') + text, c.locale);
        QV_FUZZ_CHECK(plus.overflow == start.overflow && plus.value == start.value, "text %s", where.constData());
        const StartNumber minus = readStartNumber(QLatin1Char('-') + text, c.locale);
        if (!start.overflow)
            QV_FUZZ_CHECK(!minus.overflow && minus.value == -start.value, "text %s", where.constData());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput input(data, size);
    const QString text = input.field(0);

    const double leading = leadingNumber(text);
    QV_FUZZ_CHECK(leading == strtodReading(text), "text %s reads %.17g", shown(text).constData(), leading);

    const StartNumber plain = readStartNumber(text, QLocale::c());
    for (const LocaleCase& c : localeCases()) {
        checkLocale(text, c);
        // The locale brings its separators and nothing else.
        const StartNumber start = readStartNumber(text, c.locale);
        if (!start.overflow)
            QV_FUZZ_CHECK(start.value >= -32768 && start.value <= 32767, "text %s", shown(text).constData());
        if (!text.contains(c.locale.groupSeparator()) && !text.contains(c.locale.decimalPoint()) &&
            !text.contains(u',') && !text.contains(u'.'))
            QV_FUZZ_CHECK(start.overflow == plain.overflow && start.value == plain.value, "text %s in %s",
                          shown(text).constData(), qPrintable(c.locale.name()));
    }
    return 0;
}
