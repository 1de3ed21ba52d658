// SPDX-License-Identifier: GPL-3.0-or-later

#include "EntryName.h"

#include "Text.h"

#include <array>

namespace {
// Decides which characters an entry name may not hold, and builds and recognises the temporary
// names of a rename. A table filled at compile time answers the character questions, and the check
// on a rename counts against it. Builders and readers of transit names share one head format:
// transitHead writes it, headOf parses its form only, and the callers then compare the code with
// checkCode. A change to the format must therefore be made on both sides.
constexpr auto refusedSymbols = std::to_array<char16_t>({u'*', u'?', u'"', u'<', u'>', u'|', u':'});

// Every refused character lies below U+0080: the symbols and U+0001 to U+001F.
constexpr auto refused = [] {
    std::array<bool, 0x80> table{};
    for (char16_t c = 0x01; c <= 0x1f; ++c)
        table[c] = true;
    for (const char16_t symbol : refusedSymbols)
        table[symbol] = true;
    return table;
}();

// The array's size counts its terminating NUL, which the view must leave out.
constexpr QLatin1StringView transitPrefix(transitNamePrefix, qsizetype(sizeof transitNamePrefix) - 1);
} // namespace

bool isRefusedCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // The size test comes first because a code unit can reach 0xFFFF, far past the table's 128
    // entries.
    return u < refused.size() && refused[u];
}

bool hasRefusedCharacter(QStringView name)
{
    for (const QChar c : name) {
        if (isRefusedCharacter(c))
            return true;
    }
    return false;
}

bool addsRefusedCharacter(QStringView oldName, QStringView newName)
{
    if (!hasRefusedCharacter(newName))
        return false; // the common case: one pass, no look at the old name
    // Counted per character, so one cannot pay for another: "a:b" to "b:a" leaves ":" at 0 and
    // passes, while "a:b" to "a?b" leaves "?" at 1 and is refused.
    std::array<int, refused.size()> balance{};
    for (const QChar c : newName) {
        if (isRefusedCharacter(c))
            ++balance[c.unicode()];
    }
    for (const QChar c : oldName) {
        if (isRefusedCharacter(c))
            --balance[c.unicode()];
    }
    for (const int more : balance) {
        if (more > 0)
            return true;
    }
    return false;
}

namespace {
// FNV-1a over the attempt and the carried name in UTF-8: a short code that a name made by hand or
// changed in any character does not match.
QString checkCode(int attempt, QStringView carried)
{
    // The "~" keeps the attempt's digits apart from the name: without it, attempt 1 with "2a" and
    // attempt 12 with "a" would hash the same bytes.
    const QByteArray bytes = QByteArray::number(attempt) + '~' + carried.toUtf8();
    quint32 hash = 2166136261u;
    for (const char c : bytes) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    // Padded with zeros, as headOf takes only a code of exactly eight digits.
    return QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0'));
}

QString transitHead(QStringView carried, int attempt)
{
    return transitPrefix + QString::number(attempt) + QLatin1Char('-') + checkCode(attempt, carried) + QLatin1Char('~');
}

// The head "~qv-renaming-<attempt>-<code>~" of a name: where the rest begins, with the attempt and
// code; nullopt when the name does not begin with one.
struct Head {
    int attempt;
    QStringView code;
    qsizetype rest;
};

std::optional<Head> headOf(QStringView name)
{
    if (!name.startsWith(transitPrefix))
        return std::nullopt;
    qsizetype i = transitPrefix.size();
    const qsizetype digits = i;
    // Reads up to three digits, so that "100" gives a count of 3 and is refused below; "07" is
    // refused too, but "0" passes.
    while (i < name.size() && i - digits < 3 && isAsciiDigit(name[i]))
        ++i;
    const qsizetype count = i - digits;
    if (count == 0 || count > 2 || (count == 2 && name[digits] == u'0'))
        return std::nullopt;
    const int attempt = name.mid(digits, count).toInt();
    if (i >= name.size() || name[i] != u'-')
        return std::nullopt;
    const qsizetype code = ++i;
    for (; i < name.size() && i - code < 8; ++i) {
        const QChar c = name[i];
        if (!isAsciiDigit(c) && !(c >= u'a' && c <= u'f'))
            return std::nullopt;
    }
    if (i - code != 8 || i >= name.size() || name[i] != u'~')
        return std::nullopt;
    // The code is a view into `name`, so a Head must not outlive that text.
    return Head{attempt, name.mid(code, 8), i + 1};
}
} // namespace

QString transitName(const QString& carried, int attempt)
{
    return transitHead(carried, attempt) + carried;
}

QString transitFolderName(const QString& carried, int attempt)
{
    return transitHead(carried, attempt);
}

std::optional<QString> transitTarget(QStringView name)
{
    const std::optional<Head> head = headOf(name);
    if (!head || head->rest == name.size())
        return std::nullopt;
    const QStringView carried = name.mid(head->rest);
    // A carried name with a head of its own is refused even when the code matches, so transit
    // names never nest.
    if (head->code != checkCode(head->attempt, carried) || headOf(carried))
        return std::nullopt;
    return carried.toString();
}

bool isTransitFolderName(QStringView name)
{
    const std::optional<Head> head = headOf(name);
    return head && head->rest == name.size();
}

bool transitFolderHolds(QStringView folder, QStringView inside)
{
    const std::optional<Head> head = headOf(folder);
    return head && head->rest == folder.size() && !inside.isEmpty() && !headOf(inside) &&
           head->code == checkCode(head->attempt, inside);
}

bool transitNameFits(const QString& carried)
{
    // The last attempt, 15, has the longest head: 13 + 2 + 1 + 8 + 1 = 25 characters, which leaves
    // 230 bytes for the carried name.
    const QString longest = transitName(carried, transitAttempts - 1);
    return longest.size() <= 255 && longest.toUtf8().size() <= 255;
}
