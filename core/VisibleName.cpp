// SPDX-License-Identifier: GPL-3.0-or-later

#include "VisibleName.h"

#include <QChar>

#include <optional>

namespace {

// Below U+00AD (the soft hyphen, the first format character) no character is invisible or
// changes under composing.
constexpr char16_t firstSpecial = 0x00AD;

bool isFormat(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format;
}

// Characters that attach to the one before them: marks, and the vowel and final jamo of
// decomposed Hangul syllables.
bool attaches(char32_t c)
{
    if (QChar::combiningClass(c) != 0)
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return (c >= 0x1160 && c <= 0x11FF) || (c >= 0xD7B0 && c <= 0xD7FF);
    }
}

void appendCode(QString& out, char32_t c)
{
    out += QStringLiteral("<U+");
    out += QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    out += QLatin1Char('>');
}

// The character of a code "<U+XXXX>" (four to six upper-case hex digits) at `at`, and its length.
std::optional<std::pair<char32_t, qsizetype>> codeAt(const QString& text, qsizetype at)
{
    if (!QStringView(text).sliced(at).startsWith(u"<U+"))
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
    const qsizetype digits = i - (at + 3);
    if (digits < 4 || digits > 6 || i >= text.size() || text.at(i) != QLatin1Char('>'))
        return std::nullopt;
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return std::pair{value, i + 1 - at};
}

char32_t codePointAt(const QString& text, qsizetype at)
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

} // namespace

QString visibleName(const QString& name)
{
    bool plain = true;
    for (const QChar c : name) {
        if (c.unicode() >= firstSpecial || c == QLatin1Char('<')) {
            plain = false;
            break;
        }
    }
    if (plain)
        return name;

    const bool composed = name.normalized(QString::NormalizationForm_C) == name;
    QString out;
    out.reserve(name.size() + 16);
    qsizetype i = 0;
    while (i < name.size()) {
        // One base character and the characters that attach to it.
        const qsizetype start = i;
        i += unitsOf(codePointAt(name, i));
        while (i < name.size() && attaches(codePointAt(name, i)) && !isFormat(codePointAt(name, i)))
            i += unitsOf(codePointAt(name, i));
        const QString cluster = name.mid(start, i - start);
        const bool changes = !composed && cluster.normalized(QString::NormalizationForm_C) != cluster;

        for (qsizetype j = 0; j < cluster.size();) {
            const char32_t c = codePointAt(cluster, j);
            const QString one = cluster.mid(j, unitsOf(c));
            // In a cluster that composing changes: the attached characters, and a base character
            // that composing replaces on its own (the Angstrom sign by the letter Å).
            const bool recomposed = changes && (j > 0 || one.normalized(QString::NormalizationForm_C) != one);
            if (isFormat(c) || recomposed || (c == U'<' && codeAt(name, start + j)))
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
