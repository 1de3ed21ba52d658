// SPDX-License-Identifier: GPL-3.0-or-later

#include "VisibleName.h"

#include "CodedCharacters.h"

#include <QChar>

#include <optional>

namespace {

void appendCode(QString& out, char32_t c)
{
    out += QStringLiteral("<U+");
    out += QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    out += QLatin1Char('>');
}

// The character of a code at `at` that reads back, and the code's length: "<U+", the upper-case
// hex digits as appendCode writes them (four, or five or six without a leading zero), ">", for
// a character that a shown name can hold as a code. Anything else is text of the name.
std::optional<std::pair<char32_t, qsizetype>> codeAt(QStringView text, qsizetype at)
{
    if (!text.sliced(at).startsWith(u"<U+"))
        return std::nullopt;
    char32_t value = 0;
    qsizetype i = at + 3;
    for (; i < text.size() && i < at + 9; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            value = value * 16 + (c - u'0');
        else if (c >= u'A' && c <= u'F')
            value = value * 16 + (c - u'A' + 10);
        else
            break;
    }
    if (i >= text.size() || text.at(i) != QLatin1Char('>'))
        return std::nullopt;
    // One spelling for each value, so that no other text of a name can pass for a code.
    const qsizetype digits = i - (at + 3);
    if (digits < 4 || (digits > 4 && text.at(at + 3) == QLatin1Char('0')))
        return std::nullopt;
    if (value > 0x10FFFF || !mayBeCoded(value))
        return std::nullopt;
    return std::pair{value, i + 1 - at};
}

char32_t codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    return c.unicode();
}

qsizetype unitsOf(char32_t c)
{
    return QChar::requiresSurrogates(c) ? 2 : 1;
}

void appendChar(QString& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

// Printable ASCII without "<", which most names are: nothing of it is ever a code. The file list
// asks for every row it paints, so this takes no look-up and no allocation.
bool isPlainAscii(QStringView name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < u' ' || u >= 0x7F || u == u'<')
            return false;
    }
    return true;
}

// Whether the character `c` at `at` is written as a code, whatever the form of the name.
bool codedAt(QStringView name, qsizetype at, char32_t c)
{
    return isAlwaysCoded(c) || (c == U'<' && codeAt(name, at));
}

// A composed name without a character to code is shown as it is; most names beyond ASCII are
// such, and this spares them a copy.
bool showsAsItIs(QStringView name)
{
    for (qsizetype i = 0; i < name.size();) {
        const char32_t c = codePointAt(name, i);
        if (codedAt(name, i, c))
            return false;
        i += unitsOf(c);
    }
    return true;
}

bool changesWhenComposed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C) != text;
}

} // namespace

QString visibleName(QString name)
{
    if (isPlainAscii(name))
        return name;
    const bool composed = !changesWhenComposed(name);
    if (composed && showsAsItIs(name))
        return name;

    QString out;
    out.reserve(name.size() + 16);
    qsizetype i = 0;
    while (i < name.size()) {
        // One base character and the characters that attach to it.
        const qsizetype start = i;
        i += unitsOf(codePointAt(name, i));
        while (i < name.size() && attaches(codePointAt(name, i)) && !isAlwaysCoded(codePointAt(name, i)))
            i += unitsOf(codePointAt(name, i));
        const QStringView cluster = QStringView(name).sliced(start, i - start);
        const bool changes = !composed && changesWhenComposed(cluster.toString());

        for (qsizetype j = 0; j < cluster.size();) {
            const char32_t c = codePointAt(cluster, j);
            const QStringView one = cluster.sliced(j, unitsOf(c));
            // In a cluster that composing changes: the attached characters, and a base character
            // that composing replaces on its own (the Angstrom sign by the letter Å).
            const bool recomposed = changes && (j > 0 || changesWhenComposed(one.toString()));
            if (recomposed || codedAt(name, start + j, c))
                appendCode(out, c);
            else
                out += one;
            j += one.size();
        }
    }
    return out;
}

QString nameFromVisible(const QString& shown)
{
    if (!shown.contains(QStringLiteral("<U+")))
        return shown;
    QString out;
    out.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size();) {
        if (const auto code = codeAt(shown, i)) {
            appendChar(out, code->first);
            i += code->second;
        } else {
            out += shown.at(i);
            ++i;
        }
    }
    return out;
}
