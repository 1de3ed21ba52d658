// SPDX-License-Identifier: GPL-3.0-or-later

#include "EntryName.h"

#include "Text.h"

#include <array>

namespace {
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

constexpr QLatin1StringView transitPrefix(transitNamePrefix, qsizetype(sizeof transitNamePrefix) - 1);
} // namespace

bool isRefusedCharacter(QChar c)
{
    const char16_t u = c.unicode();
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

QString transitName(const QString& carried, int attempt)
{
    return transitPrefix + QString::number(attempt) + QLatin1Char('~') + carried;
}

std::optional<QString> transitTarget(QStringView name)
{
    if (!name.startsWith(transitPrefix))
        return std::nullopt;
    qsizetype i = transitPrefix.size();
    const qsizetype digits = i;
    while (i < name.size() && i - digits < 3 && isAsciiDigit(name[i]))
        ++i;
    const qsizetype count = i - digits;
    if (count == 0 || count > 2 || (count == 2 && name[digits] == u'0'))
        return std::nullopt;
    if (i >= name.size() || name[i] != u'~' || i + 1 == name.size())
        return std::nullopt;
    return name.mid(i + 1).toString();
}
