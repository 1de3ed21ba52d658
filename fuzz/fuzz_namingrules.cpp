// SPDX-License-Identifier: GPL-3.0-or-later

// The naming rules against the properties a user relies on, for any name and any typed text.

#include "FuzzInput.h"

#include "NamingRules.h"
#include "Text.h"

#include <string>

namespace {
bool isLowerAscii(QChar c)
{
    return c >= u'a' && c <= u'z';
}

bool isUpperAscii(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isAsciiLetter(QChar c)
{
    return isLowerAscii(c) || isUpperAscii(c);
}

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

bool onlyBlanks(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}

void checkProperCase(const QString& name)
{
    const QString proper = properCase(name);
    const QString lower = lowerName(name);
    QV_FUZZ_CHECK(proper.size() == lower.size(), "name %s", shown(name).constData());
    // Only the case of a to z changes after the lower-casing.
    for (qsizetype i = 0; i < proper.size(); ++i)
        QV_FUZZ_CHECK(proper[i] == lower[i] || (isLowerAscii(lower[i]) && proper[i] == lower[i].toUpper()),
                      "name %s gives %s", shown(name).constData(), shown(proper).constData());
    // A letter a to z is upper case exactly where it starts a run of such letters.
    for (qsizetype i = 0; i < proper.size(); ++i) {
        if (!isAsciiLetter(proper[i]))
            continue;
        const bool startsRun = i == 0 || !isAsciiLetter(proper[i - 1]);
        QV_FUZZ_CHECK(isUpperAscii(proper[i]) == startsRun, "name %s gives %s at %lld", shown(name).constData(),
                      shown(proper).constData(), qlonglong(i));
    }
    QV_FUZZ_CHECK(properCase(proper) == proper, "name %s gives %s", shown(name).constData(), shown(proper).constData());
    QV_FUZZ_CHECK(properCase(lower) == proper, "name %s", shown(name).constData());
}

void checkCaseNames(const QString& name)
{
    const QString upper = upperName(name);
    const QString lower = lowerName(name);
    for (const QChar c : upper)
        QV_FUZZ_CHECK(!isLowerAscii(c), "name %s gives %s", shown(name).constData(), shown(upper).constData());
    for (const QChar c : lower)
        QV_FUZZ_CHECK(!isUpperAscii(c), "name %s gives %s", shown(name).constData(), shown(lower).constData());
    QV_FUZZ_CHECK(upperName(upper) == upper, "name %s", shown(name).constData());
    QV_FUZZ_CHECK(lowerName(lower) == lower, "name %s", shown(name).constData());
    if (isAscii(name)) {
        // Plain ASCII maps letter by letter and keeps everything else.
        QV_FUZZ_CHECK(upper.size() == name.size() && lower.size() == name.size(), "name %s", shown(name).constData());
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t u = name[i].unicode();
            const char16_t up = isLowerAscii(name[i]) ? char16_t(u - u'a' + u'A') : u;
            const char16_t low = isUpperAscii(name[i]) ? char16_t(u - u'A' + u'a') : u;
            QV_FUZZ_CHECK(upper[i] == QChar(up) && lower[i] == QChar(low), "name %s at %lld", shown(name).constData(),
                          qlonglong(i));
        }
    }
}

void checkReplaceChar(const QString& name, const QString& from, const QString& to)
{
    const QString result = replaceChar(name, from, to);
    // Only the first character of either box counts.
    QV_FUZZ_CHECK(result == replaceChar(name, from.left(1), to.left(1)), "name %s from %s to %s",
                  shown(name).constData(), shown(from).constData(), shown(to).constData());
    if (from.isEmpty()) {
        QV_FUZZ_CHECK(result == name, "name %s to %s", shown(name).constData(), shown(to).constData());
        return;
    }
    const QChar match = from.front();
    // A replacement by the same character changes nothing, whatever follows it in either box.
    QV_FUZZ_CHECK(replaceChar(name, from, match + to) == name, "name %s from %s to %s", shown(name).constData(),
                  shown(from).constData(), shown(to).constData());
    if (to.isEmpty()) {
        QV_FUZZ_CHECK(result == QString(name).remove(match, Qt::CaseSensitive), "name %s from %s",
                      shown(name).constData(), shown(from).constData());
        QV_FUZZ_CHECK(!result.contains(match, Qt::CaseSensitive), "name %s from %s", shown(name).constData(),
                      shown(from).constData());
        return;
    }
    QV_FUZZ_CHECK(result == QString(name).replace(match, to.front(), Qt::CaseSensitive), "name %s from %s to %s",
                  shown(name).constData(), shown(from).constData(), shown(to).constData());
    if (to.front() != match)
        QV_FUZZ_CHECK(!result.contains(match, Qt::CaseSensitive), "name %s from %s to %s", shown(name).constData(),
                      shown(from).constData(), shown(to).constData());
}

void checkTrimmed(const QString& text)
{
    const QString trimmed = trimBlanks(text);
    QV_FUZZ_CHECK(!trimmed.startsWith(u' ') && !trimmed.endsWith(u' '), "text %s", shown(text).constData());
    // What went is blanks on either side, nothing else: tabs and other white space stay.
    const qsizetype begin = text.indexOf(trimmed);
    QV_FUZZ_CHECK(begin >= 0, "text %s", shown(text).constData());
    QV_FUZZ_CHECK(onlyBlanks(QStringView(text).first(begin)) &&
                      onlyBlanks(QStringView(text).sliced(begin + trimmed.size())),
                  "text %s gives %s", shown(text).constData(), shown(trimmed).constData());
}

void checkPrefixed(const QString& prefix, const QString& name)
{
    const QString trimmed = trimBlanks(prefix);
    const QString result = prefixedName(prefix, name);
    QV_FUZZ_CHECK(result.size() == trimmed.size() + name.size() && result.startsWith(trimmed) && result.endsWith(name),
                  "prefix %s name %s gives %s", shown(prefix).constData(), shown(name).constData(),
                  shown(result).constData());
}

void checkIncrement(const QString& prefix, const QString& extension, qint64 number)
{
    const QString pad = padText(number);
    const QString digits = QString::fromStdString(std::to_string(number));
    if (number < 0)
        QV_FUZZ_CHECK(pad == QLatin1String("00"), "number %lld", qlonglong(number));
    else if (number < 1000)
        QV_FUZZ_CHECK(pad.count(u'0') == pad.size() && pad.size() + digits.size() == 3, "number %lld",
                      qlonglong(number));
    else
        QV_FUZZ_CHECK(pad.isEmpty(), "number %lld", qlonglong(number));

    // The pieces join as they are: nothing between them, no dot added.
    const QString trimmed = trimBlanks(prefix);
    const QString name = incrementName(prefix, pad, number, extension);
    QV_FUZZ_CHECK(name.size() == trimmed.size() + pad.size() + digits.size() + extension.size() &&
                      name.startsWith(trimmed) && name.endsWith(extension) &&
                      QStringView(name).sliced(trimmed.size(), pad.size() + digits.size()) == pad + digits,
                  "prefix %s number %lld extension %s gives %s", shown(prefix).constData(), qlonglong(number),
                  shown(extension).constData(), shown(name).constData());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput input(data, size, 8);
    const QString name = input.field(0);
    const QString first = input.field(1);
    const QString second = input.field(2);
    // Entry names are decoded from host names and never hold a lone surrogate. Qt's case mapping
    // turns one into U+FFFD only when a letter before it changes case, so the case rules keep
    // their properties on valid text alone; on the rest they must merely not fail.
    if (name.isValidUtf16()) {
        checkProperCase(name);
        checkCaseNames(name);
    } else {
        properCase(name);
        upperName(name);
        lowerName(name);
    }
    checkReplaceChar(name, first, second);
    checkTrimmed(first);
    checkPrefixed(first, name);
    checkIncrement(first, second, input.integer());
    return 0;
}
