// SPDX-License-Identifier: GPL-3.0-or-later

#include "DrivePath.h"

#include "Text.h"

namespace {
// Turns drive-letter text into a letter and a list of names, and back. Parsing does the
// normalizing, so text() can simply join what it finds, and child() and parent() return changed
// copies without touching the original. Only ASCII letters count as drives; QChar::isLetter would
// also accept accented ones.
bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

QString DrivePath::text() const
{
    QString result;
    // Three characters for the "C:\" and a rough 16 for each name; longer names just make the
    // string grow.
    result.reserve(3 + parts.size() * 16);
    result += drive;
    result += QLatin1String(":\\");
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += QLatin1Char('\\');
        result += parts.at(i);
    }
    return result;
}

DrivePath DrivePath::child(const QString& name) const
{
    DrivePath path = *this;
    path.parts.append(name);
    return path;
}

DrivePath DrivePath::parent() const
{
    DrivePath path = *this;
    if (!path.parts.isEmpty())
        path.parts.removeLast();
    return path;
}

QString DrivePath::entryText(const QString& name) const
{
    return text() + QLatin1Char('\\') + name;
}

std::optional<DrivePath> parseDrivePath(const QString& text)
{
    // "c:" and "c: [label]" are drive texts, and "c:music" would mean a drive's current folder,
    // which the program never asks for: only a separator after the colon makes a path.
    if (text.size() < 3 || !isAsciiLetter(text.at(0)) || text.at(1) != QLatin1Char(':') || !isPathSeparator(text.at(2)))
        return std::nullopt;

    DrivePath path{upperAscii(text.at(0)), {}};
    const qsizetype size = text.size();
    qsizetype i = 3;
    while (i < size) {
        while (i < size && isPathSeparator(text.at(i)))
            ++i;
        const qsizetype begin = i;
        while (i < size && !isPathSeparator(text.at(i)))
            ++i;
        // A view, so "." and ".." are recognized before any text is copied. It is empty when the
        // text ends in a separator.
        const QStringView part = QStringView(text).mid(begin, i - begin);
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        // "c:/a/../../b" drops "a", finds nothing to drop for the second "..", and ends as "C:\b".
        if (part == QLatin1String("..")) {
            if (!path.parts.isEmpty())
                path.parts.removeLast();
            continue;
        }
        path.parts.append(part.toString());
    }
    return path;
}

std::optional<QChar> driveLetterOf(const QString& text)
{
    // Only the first character is examined, so "music" gives 'M'.
    if (text.isEmpty() || !isAsciiLetter(text.at(0)))
        return std::nullopt;
    return upperAscii(text.at(0));
}
