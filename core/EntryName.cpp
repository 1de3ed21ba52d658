// SPDX-License-Identifier: GPL-3.0-or-later

#include "EntryName.h"

#include "Text.h"

#include <array>

namespace {
// Sets which characters an entry name may not hold, and writes and reads the interim names of a
// two-step rename. Both checks on whole names go through isRefusedCharacter, so a change there
// reaches them all. transitName and transitTarget share transitPrefix and the "~" after the
// attempt; change the form in one only and the other no longer recognises it.
constexpr auto refusedSymbols = std::to_array<char16_t>({u'*', u'?', u'"', u'<', u'>', u'|', u':'});

constexpr QLatin1StringView transitPrefix(transitNamePrefix);
} // namespace

bool isRefusedCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x01 && u <= 0x1f)
        return true;
    for (const char16_t symbol : refusedSymbols) {
        if (u == symbol)
            return true;
    }
    return false;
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
    // Counted per character: the 7 symbols and the 31 control characters all lie below U+0080.
    std::array<int, 0x80> balance{};
    bool any = false;
    for (const QChar c : newName) {
        if (isRefusedCharacter(c)) {
            ++balance[c.unicode()];
            any = true;
        }
    }
    if (!any)
        return false; // the common case: one pass, no look at the old name
    for (const QChar c : oldName) {
        if (isRefusedCharacter(c))
            --balance[c.unicode()];
    }
    // From "a:b" to "a:b:" the balance of ":" is 2 - 1 = 1, so the rename is refused; "b:a" leaves
    // 0 and passes.
    for (const int more : balance) {
        if (more > 0)
            return true;
    }
    return false;
}

bool differsInCaseOnly(const QString& a, const QString& b)
{
    return a != b && a.size() > 0 && caseFolded(a) == caseFolded(b);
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
    // Three digits are enough to tell that a count is too long: "123" stops here with count 3 and
    // is turned down below.
    while (i < name.size() && i - digits < 3 && isAsciiDigit(name[i]))
        ++i;
    const qsizetype count = i - digits;
    if (count == 0 || count > 2 || (count == 2 && name[digits] == u'0'))
        return std::nullopt;
    if (i >= name.size() || name[i] != u'~' || i + 1 == name.size())
        return std::nullopt;
    return name.mid(i + 1).toString();
}
