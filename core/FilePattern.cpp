// SPDX-License-Identifier: GPL-3.0-or-later

#include "FilePattern.h"

#include "Text.h"

#include <QStringList>

namespace {
// "*" and "?" with backtracking to the last star only: each name character is visited a bounded
// number of times per pattern character, so "*a*a*a*b" cannot blow up.
bool wildcardMatch(QStringView pattern, QStringView name)
{
    const qsizetype patternSize = pattern.size();
    const qsizetype nameSize = name.size();
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starP = -1; // pattern position of the last star seen
    qsizetype starN = 0;  // name position that star is taken to have matched up to
    while (n < nameSize) {
        if (p < patternSize && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < patternSize && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < patternSize && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == patternSize;
}

bool isOnlyStars(const QString& part)
{
    for (const QChar c : part) {
        if (c != QLatin1Char('*'))
            return false;
    }
    return true;
}
} // namespace

FilePattern::FilePattern(const QString& text)
    : m_text(text)
{
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QString part = trimBlanks(piece).toCaseFolded();
        if (part.isEmpty())
            continue;
        // "*.*" is the drive-letter desktop's "all files", names without an extension included.
        if (part == QLatin1String("*.*") || isOnlyStars(part))
            m_matchesAll = true;
        // A trailing "." asks for names without an extension: "*." lists "readme", not "a.txt".
        qsizetype stem = part.size();
        while (stem > 0 && part.at(stem - 1) == QLatin1Char('.'))
            --stem;
        m_parts.push_back({part, stem < part.size() ? std::optional<QString>(part.left(stem)) : std::nullopt});
    }
    if (m_parts.empty())
        m_matchesAll = true;
}

bool FilePattern::matches(const QString& name) const
{
    return m_matchesAll || matchesFolded(caseFolded(name));
}

bool FilePattern::matchesFolded(const QString& foldedName) const
{
    if (m_matchesAll)
        return true;
    for (const Part& part : m_parts) {
        if (wildcardMatch(part.pattern, foldedName))
            return true;
        if (part.withoutExtension && !foldedName.contains(QLatin1Char('.')) &&
            wildcardMatch(*part.withoutExtension, foldedName))
            return true;
    }
    return false;
}
