// SPDX-License-Identifier: GPL-3.0-or-later

#include "Text.h"

#include "UserLocale.h"

#include <unicode/ustring.h>

// Trims, cuts, folds and changes the case of strings. Folding ignores the locale and handles plain
// ASCII in its own loop. Upper and lower case share one helper that hands ICU a buffer and grows
// it once if needed; without a named locale, the user's is read on each call.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString leftChars(const QString& text, qsizetype n)
{
    // QString::left gives the whole text for a negative n, so that case is answered first.
    return n <= 0 ? QString() : text.left(n);
}

QString caseFolded(const QString& text)
{
    if (!isAsciiOnly(text))
        return text.toCaseFolded();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    QString folded(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = foldAscii(units[i]);
    return folded;
}

namespace {

using Mapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

QString mapped(const QString& text, const QByteArray& locale, Mapping mapping)
{
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    // Room for what the mapping usually gives; it says how much more it needs when that is short.
    QString result(text.size() + 8, Qt::Uninitialized);
    // Ten ß get room for 18 units but need 20 as capitals: the first pass overflows and reports
    // 20, the second fits.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Reset for each pass, as ICU does nothing when handed a status that already failed.
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = mapping(reinterpret_cast<UChar*>(result.data()), int32_t(result.size()), source,
                                       int32_t(text.size()), locale.constData(), &status);
        if (U_SUCCESS(status)) {
            // An exact fit leaves ICU no room for its terminator, which is only a warning and
            // still counts as success.
            result.truncate(length);
            return result;
        }
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        result.resize(length);
    }
    return text; // no mapping ICU could make
}

// The locale of letter case, read anew each time: what a batch maps follows the environment.
QByteArray caseLocale()
{
    return icuLocaleName(userLocale(LocaleCategory::Characters));
}

} // namespace

QString upperCased(const QString& text, const QByteArray& locale)
{
    return mapped(text, locale, u_strToUpper);
}

QString lowerCased(const QString& text, const QByteArray& locale)
{
    return mapped(text, locale, u_strToLower);
}

QString upperCased(const QString& text)
{
    return upperCased(text, caseLocale());
}

QString lowerCased(const QString& text)
{
    return lowerCased(text, caseLocale());
}
