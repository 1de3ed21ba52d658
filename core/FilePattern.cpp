// SPDX-License-Identifier: GPL-3.0-or-later

#include "FilePattern.h"

#include "Text.h"

#include <QStringList>

namespace {
// A name's code unit: of its text, or of its UTF-8 bytes where they are ASCII.
char16_t unitOf(QChar c)
{
    return c.unicode();
}
char16_t unitOf(char c)
{
    return char16_t(uchar(c));
}

// "*" and "?" with backtracking to the last star only: each name character is visited a bounded
// number of times per pattern character, so "*a*a*a*b" cannot blow up. `unit` folds each name
// character as it is read (ASCII-only names), or leaves it (names folded already).
template<typename Name, char16_t (*unit)(char16_t)> bool wildcardMatch(QStringView pattern, const Name& name)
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
        } else if (p < patternSize &&
                   (pattern[p] == QLatin1Char('?') || pattern[p].unicode() == unit(unitOf(name[n])))) {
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

// Whether `name` holds `literal` (folded, ASCII only in name) at `from`, folding ASCII letters.
bool holdsAt(QByteArrayView name, qsizetype from, QStringView literal)
{
    for (qsizetype k = 0; k < literal.size(); ++k) {
        if (foldAscii(char16_t(uchar(name[from + k]))) != literal[k].unicode())
            return false;
    }
    return true;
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
        const qsizetype stars = part.count(QLatin1Char('*'));
        const bool question = part.contains(QLatin1Char('?'));
        Part shaped{part, Shape::Wildcard, QString(), std::nullopt};
        if (!question && stars == 0)
            shaped = Part{part, Shape::Exact, part, std::nullopt};
        else if (!question && stars == 1 && part.startsWith(QLatin1Char('*')))
            shaped = Part{part, Shape::Suffix, part.mid(1), std::nullopt};
        else if (!question && stars == 1 && part.endsWith(QLatin1Char('*')))
            shaped = Part{part, Shape::Prefix, part.chopped(1), std::nullopt};
        // A trailing "." asks for names without an extension: "*." lists "readme", not "a.txt".
        qsizetype stem = part.size();
        while (stem > 0 && part.at(stem - 1) == QLatin1Char('.'))
            --stem;
        if (stem < part.size())
            shaped.withoutExtension = part.left(stem);
        m_parts.push_back(shaped);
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
        if (wildcardMatch<QString, asIs>(part.folded, foldedName))
            return true;
        if (part.withoutExtension && !foldedName.contains(QLatin1Char('.')) &&
            wildcardMatch<QString, asIs>(*part.withoutExtension, foldedName))
            return true;
    }
    return false;
}

bool FilePattern::matchesUtf8(QByteArrayView name) const
{
    if (m_matchesAll)
        return true;
    // Folding works character by character, so an ASCII end or start of a name folds into the same
    // end or start of the folded name, whatever the rest holds. Elsewhere folding may change the
    // length: the folded copy decides.
    const qsizetype size = name.size();
    int wholeName = -1; // whether the name is ASCII only, once asked
    const auto ascii = [&] {
        if (wholeName < 0)
            wholeName = isAsciiBytes(name) ? 1 : 0;
        return wholeName == 1;
    };
    bool unsure = false;
    for (const Part& part : m_parts) {
        if (part.withoutExtension && !name.contains('.')) {
            if (!ascii())
                unsure = true;
            else if (wildcardMatch<QByteArrayView, foldAscii>(*part.withoutExtension, name))
                return true;
        }
        const qsizetype length = part.literal.size();
        switch (part.shape) {
        case Shape::Exact:
            if (!ascii())
                unsure = true;
            else if (size == length && holdsAt(name, 0, part.literal))
                return true;
            break;
        case Shape::Prefix:
        case Shape::Suffix: {
            if (size < length) { // folding may lengthen a name
                unsure = unsure || !ascii();
                break;
            }
            // UTF-8 bytes below 0x80 are whole ASCII characters, so an ASCII end is the name's own.
            const qsizetype from = part.shape == Shape::Prefix ? 0 : size - length;
            if (!isAsciiBytes(name.sliced(from, length)))
                unsure = true;
            else if (holdsAt(name, from, part.literal))
                return true;
            break;
        }
        case Shape::Wildcard:
            if (!ascii())
                unsure = true;
            else if (wildcardMatch<QByteArrayView, foldAscii>(part.folded, name))
                return true;
            break;
        }
    }
    return unsure && matchesFolded(caseFolded(QString::fromUtf8(name)));
}

std::optional<std::vector<QString>> FilePattern::endings() const
{
    if (m_matchesAll || m_parts.empty())
        return std::nullopt;
    std::vector<QString> endings;
    for (const Part& part : m_parts) {
        if (part.shape != Shape::Suffix || part.withoutExtension)
            return std::nullopt;
        endings.push_back(part.literal);
    }
    return endings;
}
