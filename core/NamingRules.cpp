// SPDX-License-Identifier: GPL-3.0-or-later

#include "NamingRules.h"

#include "Text.h"

#include <charconv>
#include <iterator>

QString properCase(const QString& name)
{
    // Lowering first matters: a capital left inside a word would fail the a to z test below and
    // start a new word.
    QString result = lowerCased(name);
    bool wordStart = true;
    for (QChar& c : result) {
        // Only a to z make up a word: any other code unit, é included, starts the next one.
        if (c < u'a' || c > u'z')
            wordStart = true;
        else if (wordStart) {
            // "it's 2nd" becomes "It'S 2Nd", as the apostrophe and the digit each leave wordStart
            // set.
            c = QChar(c.unicode() - u'a' + u'A');
            wordStart = false;
        }
    }
    return result;
}

QString replaceChar(const QString& name, const QString& from, const QString& to)
{
    if (from.isEmpty())
        return name;
    // Only the first code unit of each text counts, compared with case: "ab" to "xy" turns "cab"
    // into "cxb".
    const QChar match = from.front();
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        if (c != match)
            result.append(c);
        else if (!to.isEmpty())
            result.append(to.front());
    }
    return result;
}

QString prefixedName(const QString& prefix, const QString& name)
{
    return trimBlanks(prefix) + name;
}

QString upperName(const QString& name)
{
    return upperCased(name);
}

QString lowerName(const QString& name)
{
    return lowerCased(name);
}

QString padText(qint64 number)
{
    // Pads to three digits: 7 gives "007", 42 gives "042".
    if (number > 99)
        return QString();
    return number > 9 ? QStringLiteral("0") : QStringLiteral("00");
}

QString incrementName(const QString& prefix, const QString& pad, qint64 number, const QString& extension)
{
    // One allocation: a batch makes a name for every entry.
    char digits[24];
    // A qint64 takes at most 20 characters, sign included, so the conversion cannot fail; it
    // writes no terminator, hence the length from `end`.
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    const QString trimmed = trimBlanks(prefix);
    QString name;
    name.reserve(trimmed.size() + pad.size() + (end - digits) + extension.size());
    // " img ", "00", 7 and ".png" give "img007.png"; the pad is taken as passed, not checked
    // against the number.
    name.append(trimmed).append(pad).append(QLatin1StringView(digits, end - digits)).append(extension);
    return name;
}
