// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Removes leading and trailing blanks (code 32) only; tabs and other white space stay.
QString trimBlanks(const QString& text);

// The first n code units of text; all of it when n is at least its length, nothing when n <= 0.
QString leftChars(const QString& text, qsizetype n);

// Whether every code unit is ASCII: most file names are, and they take the quick ways.
inline bool isAsciiOnly(QStringView text)
{
    const char16_t* units = text.utf16();
    for (qsizetype i = 0, size = text.size(); i < size; ++i) {
        if (units[i] >= 0x80)
            return false;
    }
    return true;
}

// The same for bytes (UTF-8 a folder gives), without a branch per byte.
inline bool isAsciiBytes(QByteArrayView bytes)
{
    char any = 0;
    for (const char c : bytes)
        any |= c;
    return (uchar(any) & 0x80) == 0;
}

// QString::toCaseFolded, with a quick way for plain ASCII, which most file names are. Names are
// compared folded so, whatever the locale: as a drive-letter volume compares them.
QString caseFolded(const QString& text);

// Upper and lower case as the user's locale maps letters (LC_ALL, else LC_CTYPE, else LANG), as
// the desktop does: Unicode's full mapping (ß to SS, a final sigma as ς) with the language's own
// rules (Turkish and Azeri i and ı, Lithuanian dots, Greek accents in capitals).
QString upperCased(const QString& text);
QString lowerCased(const QString& text);
// The same for a locale named as ICU names it ("tr_TR"); an empty one: Unicode's mapping alone.
QString upperCased(const QString& text, const QByteArray& locale);
QString lowerCased(const QString& text, const QByteArray& locale);

// The digits 0 to 9 only: numbers in names and start texts are read without a locale.
constexpr bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Drive letters: a to z made upper case, every other character as it is.
constexpr QChar upperAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - u'a' + u'A')) : c;
}

// ASCII letters by their lower case, every other code unit as it is: the case folding of a name
// that holds ASCII only, done as it is read.
constexpr char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Every code unit as it is: for text that is folded already.
constexpr char16_t asIs(char16_t c)
{
    return c;
}
