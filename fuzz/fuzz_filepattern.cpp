// SPDX-License-Identifier: GPL-3.0-or-later

// File patterns against a plain dynamic-programming matcher of our own, and the properties that
// matching without regard to letter case must keep.

#include "FuzzInput.h"

#include "FilePattern.h"
#include "Text.h"

#include <vector>

namespace {
// Whether the whole name matches: "*" any run of code units, "?" exactly one, anything else
// itself. Row by row over the name; quadratic, so only for inputs of moderate size.
bool referenceMatch(QStringView pattern, QStringView name)
{
    std::vector<char> row(size_t(pattern.size()) + 1, 0); // row[p]: pattern[0, p) matches name[0, n)
    row[0] = 1;
    for (qsizetype p = 0; p < pattern.size() && pattern[p] == u'*'; ++p)
        row[size_t(p) + 1] = 1;
    for (const QChar c : name) {
        std::vector<char> next(row.size(), 0);
        for (qsizetype p = 0; p < pattern.size(); ++p) {
            const QChar want = pattern[p];
            if (want == u'*')
                next[size_t(p) + 1] = next[size_t(p)] || row[size_t(p) + 1] || row[size_t(p)];
            else if (want == u'?' || want == c)
                next[size_t(p) + 1] = row[size_t(p)];
        }
        row.swap(next);
    }
    return row.back();
}

// The listing rule: any piece that matches; no pieces, or a "*.*" piece, lists everything. A piece
// ending in "." also lists the names without an extension that its stem matches ("*." lists them all).
bool referenceMatches(const QString& patternText, const QString& name)
{
    const QString folded = name.toCaseFolded();
    bool anyPiece = false;
    for (const QString& piece : patternText.split(u';')) {
        const QString part = trimBlanks(piece).toCaseFolded();
        if (part.isEmpty())
            continue;
        anyPiece = true;
        if (part == QLatin1String("*.*") || referenceMatch(part, folded))
            return true;
        QString stem = part;
        while (stem.endsWith(u'.'))
            stem.chop(1);
        if (stem.size() < part.size() && !folded.contains(u'.') && referenceMatch(stem, folded))
            return true;
    }
    return !anyPiece;
}

// A to Z and a to z swapped, everything else kept: folding must not tell the two apart.
QString flippedAscii(const QString& text)
{
    QString flipped = text;
    for (QChar& c : flipped) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - u'a' + u'A'));
        else if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u - u'A' + u'a'));
    }
    return flipped;
}

bool isLiteral(const QString& text)
{
    return !text.isEmpty() && !text.contains(u'*') && !text.contains(u'?') && !text.contains(u';') &&
           trimBlanks(text) == text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput input(data, size);
    const QString patternText = input.field(0);
    const QString name = input.field(1);
    const QByteArray shownInput = shown(patternText) + " name " + shown(name);
    const char* const where = shownInput.constData();

    const FilePattern pattern(patternText);
    const bool matched = pattern.matches(name);
    QV_FUZZ_CHECK(matched == pattern.matchesFolded(name.toCaseFolded()), "pattern %s", where);
    QV_FUZZ_CHECK(matched == pattern.matches(name.toCaseFolded()), "pattern %s", where);
    // A folder's bytes stand for the text they decode to. Only a text they give back keeps its
    // match through them: a lone surrogate has no UTF-8 of its own, and a leading U+FEFF is read
    // as a byte order mark (the folder reader never lists such a name).
    const QByteArray bytes = name.toUtf8();
    const QString decoded = QString::fromUtf8(bytes);
    const bool matchedByBytes = pattern.matchesUtf8(bytes);
    QV_FUZZ_CHECK(matchedByBytes == pattern.matches(decoded), "pattern %s", where);
    // Qt's folding turns a lone surrogate into U+FFFD only when a letter before it changes, so
    // case changes elsewhere are neutral on valid text alone; entry names are always valid.
    const bool valid = name.isValidUtf16() && patternText.isValidUtf16();
    if (decoded == name)
        QV_FUZZ_CHECK(matched == matchedByBytes, "pattern %s", where);
    if (valid) {
        QV_FUZZ_CHECK(matched == pattern.matches(flippedAscii(name)), "pattern %s", where);
        QV_FUZZ_CHECK(matched == FilePattern(flippedAscii(patternText)).matches(name), "pattern %s", where);
    }
    if (qint64(patternText.size()) * name.size() <= 1'000'000)
        QV_FUZZ_CHECK(matched == referenceMatches(patternText, name), "pattern %s", where);

    for (const char* all : {"", "*", "*.*", " * ; x"})
        QV_FUZZ_CHECK(FilePattern(QLatin1String(all)).matches(name), "pattern %s name %s", all,
                      shown(name).constData());
    if (isLiteral(name)) {
        QV_FUZZ_CHECK(FilePattern(name).matches(name), "name %s", shown(name).constData());
        if (valid)
            QV_FUZZ_CHECK(FilePattern(flippedAscii(name)).matches(name), "name %s", shown(name).constData());
        QV_FUZZ_CHECK(FilePattern(patternText + u';' + name).matches(name), "pattern %s", where);
    }
    // "?" stands for one code unit of the folded name, no more and no fewer.
    const qsizetype units = name.toCaseFolded().size();
    QV_FUZZ_CHECK(units == 0 || FilePattern(QString(units, u'?')).matches(name), "name %s", shown(name).constData());
    QV_FUZZ_CHECK(!FilePattern(QString(units + 1, u'?')).matches(name), "name %s", shown(name).constData());
    return 0;
}
