// SPDX-License-Identifier: GPL-3.0-or-later

#include "Text.h"

// Trims, cuts and case-folds strings; only the space character counts as a blank, so tabs stay.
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
    // QString::left returns the whole text for a negative count, so that case is caught first.
    return n <= 0 ? QString() : text.left(n);
}

QString caseFolded(const QString& text)
{
    if (!isAsciiOnly(text))
        return text.toCaseFolded();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // ASCII folding keeps the length, so the loop fills every uninitialized unit.
    QString folded(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = foldAscii(units[i]);
    return folded;
}
