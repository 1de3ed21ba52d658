// SPDX-License-Identifier: GPL-3.0-or-later

#include "CaseTable.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
// A letter beyond ASCII and its two mappings; nullptr where the letter maps to itself.
struct Letter {
    char16_t code;
    const char16_t* upper;
    const char16_t* lower;
    bool composedAway = false; // composing replaces it by another letter
};

constexpr Letter letters[]{
    {u'\u00c5', nullptr, u"\u00e5"},   // Å
    {u'\u00c9', nullptr, u"\u00e9"},   // É
    {u'\u00d1', nullptr, u"\u00f1"},   // Ñ
    {u'\u00d6', nullptr, u"\u00f6"},   // Ö
    {u'\u00da', nullptr, u"\u00fa"},   // Ú
    {u'\u00df', u"SS", nullptr},       // ß: two letters in upper case
    {u'\u00e5', u"\u00c5", nullptr},   // å
    {u'\u00e9', u"\u00c9", nullptr},   // é
    {u'\u00f1', u"\u00d1", nullptr},   // ñ
    {u'\u00f6', u"\u00d6", nullptr},   // ö
    {u'\u00fa', u"\u00da", nullptr},   // ú
    {u'\u0130', nullptr, u"i\u0307"},  // İ: i and a dot above, outside Turkish and Azeri
    {u'\u0131', u"I", nullptr},        // ı
    {u'\u01c4', nullptr, u"\u01c6"},   // Ǆ
    {u'\u01c5', u"\u01c4", u"\u01c6"}, // ǅ, the title-case digraph
    {u'\u01c6', u"\u01c4", nullptr},   // ǆ
    {u'\u0250', u"\u2c6f", nullptr},   // ɐ: two bytes in UTF-8, its upper case three
    {u'\u0391', nullptr, u"\u03b1"},   // Α
    {u'\u03a3', nullptr, u"\u03c3"},   // Σ: ς at the end of a word (finalSigma)
    {u'\u03b1', u"\u0391", nullptr},   // α
    {u'\u03c2', u"\u03a3", nullptr},   // ς
    {u'\u03c3', u"\u03a3", nullptr},   // σ
    {u'\u212a', nullptr, u"k", true},  // the Kelvin sign, composed to K
    {u'\u2c6f', nullptr, u"\u0250"},   // Ɐ
    {u'\ufb01', u"FI", nullptr},       // the ligature ﬁ
    {u'\uff26', nullptr, u"\uff46"},   // fullwidth Ｆ
    {u'\uff2c', nullptr, u"\uff4c"},   // fullwidth Ｌ
    {u'\uff35', nullptr, u"\uff55"},   // fullwidth Ｕ
    {u'\uff46', u"\uff26", nullptr},   // fullwidth ｆ
    {u'\uff4c', u"\uff2c", nullptr},   // fullwidth ｌ
    {u'\uff55', u"\uff35", nullptr},   // fullwidth ｕ
};

// A combining mark, and the ASCII letters it composes with into one letter.
struct Mark {
    char16_t code;
    const char* composesAfter;
};

constexpr Mark marks[]{
    {u'\u0301', "acegiklmnoprsuwyzACEGIKLMNOPRSUWYZ"},      // acute: é, ś, Ź, ...
    {u'\u0307', "abcdefghmnoprstwxyzABCDEFGHIMNOPRSTWXYZ"}, // dot above: ż, İ, ...; never after i
};

// Without case and shown as they are.
constexpr char16_t caseless[]{
    u'\ufffd', // the replacement character
};

[[noreturn]] void unknown(char16_t c)
{
    qFatal("the case table knows no U+%04X: add its row to tests/support/CaseTable.cpp", unsigned(c));
}

const Letter* letterOf(char16_t c)
{
    const auto* found =
        std::find_if(std::begin(letters), std::end(letters), [c](const Letter& l) { return l.code == c; });
    return found == std::end(letters) ? nullptr : found;
}

const Mark* markOf(char16_t c)
{
    const auto* found = std::find_if(std::begin(marks), std::end(marks), [c](const Mark& m) { return m.code == c; });
    return found == std::end(marks) ? nullptr : found;
}

bool asciiUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

bool asciiLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

// Checked for every character beyond ASCII, so that none passes through unknown.
bool isLetter(char16_t c)
{
    if (c < 0x80)
        return asciiUpper(c) || asciiLower(c);
    if (letterOf(c))
        return true;
    if (markOf(c) || std::find(std::begin(caseless), std::end(caseless), c) != std::end(caseless))
        return false;
    unknown(c);
}

// Unicode's "case-ignorable": what a final sigma looks through on either side.
bool isCaseIgnorable(char16_t c)
{
    return c == u'\'' || c == u'.' || c == u':' || c == u'^' || c == u'`' || markOf(c) != nullptr;
}

// A capital sigma is a final one when a letter comes before it and none after it, looking
// through the case-ignorable characters both ways.
bool finalSigma(const QString& text, qsizetype at)
{
    qsizetype before = at - 1;
    while (before >= 0 && isCaseIgnorable(text.at(before).unicode()))
        --before;
    qsizetype after = at + 1;
    while (after < text.size() && isCaseIgnorable(text.at(after).unicode()))
        ++after;
    return before >= 0 && isLetter(text.at(before).unicode()) &&
           !(after < text.size() && isLetter(text.at(after).unicode()));
}

QString mapped(const QString& text, bool toUpper)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            if (toUpper && asciiLower(c))
                result += QChar(char16_t(c - u'a' + u'A'));
            else if (!toUpper && asciiUpper(c))
                result += QChar(char16_t(c - u'A' + u'a'));
            else
                result += QChar(c);
        } else if (const Letter* letter = letterOf(c)) {
            const char16_t* to = toUpper ? letter->upper : letter->lower;
            if (!toUpper && c == u'\u03a3' && finalSigma(text, i))
                to = u"\u03c2";
            result += to ? QString::fromUtf16(to) : QString(QChar(c));
        } else {
            isLetter(c); // a mark or a caseless character, else the end
            result += QChar(c);
        }
    }
    return result;
}

QString code(char16_t c)
{
    return QStringLiteral("<U+%1>").arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}
} // namespace

namespace CaseTable {
QString upper(const QString& text)
{
    return mapped(text, true);
}

QString lower(const QString& text)
{
    return mapped(text, false);
}

QString shown(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'<' || (c < 0x20) || c == 0x7f)
            qFatal("the case table does not show U+%04X: add it to tests/support/CaseTable.cpp", unsigned(c));
        if (c < 0x80) {
            result += QChar(c);
        } else if (const Mark* mark = markOf(c)) {
            const char16_t base = i > 0 ? text.at(i - 1).unicode() : u' ';
            if (base >= 0x80) // which letters beyond ASCII a mark composes with is not written down here
                qFatal("the case table knows no U+%04X after U+%04X: add it to tests/support/CaseTable.cpp",
                       unsigned(c), unsigned(base));
            const bool composes = base < 0x80 && std::strchr(mark->composesAfter, char(base)) != nullptr;
            result += composes ? code(c) : QString(QChar(c));
        } else {
            isLetter(c);
            const Letter* letter = letterOf(c);
            result += letter && letter->composedAway ? code(c) : QString(QChar(c));
        }
    }
    return result;
}
} // namespace CaseTable
