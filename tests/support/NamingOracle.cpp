// SPDX-License-Identifier: GPL-3.0-or-later

#include "NamingOracle.h"

#include "CaseTable.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {
constexpr int nameMax = 255; // bytes of one name on the host

struct Resolved {
    QList<QByteArray> parts;
    QString written;             // after the last separator
    bool badWrittenName = false; // empty, "." or ".."
    bool hasNul = false;
    bool carried = true; // every name survives the round trip to host bytes
};

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Separators "\" and "/", runs counted as one, "." dropped, ".." one folder up but never above the
// root: the path form written down from the design, not taken from the program.
Resolved resolve(const QString& text)
{
    Resolved resolved;
    qsizetype last = text.size();
    while (last > 0 && !isSeparator(text.at(last - 1)))
        --last;
    resolved.written = text.mid(last);
    const QString& written = resolved.written;
    resolved.badWrittenName = written.isEmpty() || written == QLatin1String(".") || written == QLatin1String("..");
    const QStringList names = text.mid(3).split(QRegularExpression(QStringLiteral("[\\\\/]")));
    for (const QString& name : names) {
        if (name.isEmpty() || name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            if (!resolved.parts.isEmpty())
                resolved.parts.removeLast();
            continue;
        }
        if (name.contains(QChar(0)))
            resolved.hasNul = true;
        const QByteArray bytes = name.toUtf8();
        if (QString::fromUtf8(bytes) != name)
            resolved.carried = false;
        resolved.parts.append(bytes);
    }
    return resolved;
}

// Whether the new name holds one of * ? " < > | : and U+0001..U+001F more often than the old one:
// the program never adds such a character, and keeps one a name already holds.
bool addsRefused(const QString& oldName, const QString& newName)
{
    static const QRegularExpression refused(QStringLiteral("[*?\"<>|:\\x{0001}-\\x{001f}]"));
    QHash<QString, int> more;
    for (const QRegularExpressionMatch& match : refused.globalMatch(newName))
        ++more[match.captured()];
    for (const QRegularExpressionMatch& match : refused.globalMatch(oldName))
        --more[match.captured()];
    return std::any_of(more.cbegin(), more.cend(), [](int count) { return count > 0; });
}

QByteArray joined(const QList<QByteArray>& parts, qsizetype count)
{
    QByteArray path;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            path += '/';
        path += parts.at(i);
    }
    return path;
}
} // namespace

QString errorDescription(int number)
{
    switch (number) {
    case 6:
        return QStringLiteral("Overflow");
    case 52:
        return QStringLiteral("Bad file name or number");
    case 53:
        return QStringLiteral("File not found");
    case 58:
        return QStringLiteral("File already exists");
    case 68:
        return QStringLiteral("Device unavailable");
    case 70:
        return QStringLiteral("Permission denied");
    case 74:
        return QStringLiteral("Can't rename with different drive");
    case 75:
        return QStringLiteral("Path/File access error");
    case 76:
        return QStringLiteral("Path not found");
    }
    return QStringLiteral("<no description for %1>").arg(number);
}

void useTheOraclesLocale()
{
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale::c());
}

QString withoutBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text.at(first) == QLatin1Char(' '))
        ++first;
    while (end > first && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(first, end - first);
}

namespace {
// The running number at least three digits long, zeros in front; a negative one has "00" before
// its sign: 7 gives 007, 42 042, 100 100, -5 00-5.
QString zeroPadded(qint64 number)
{
    const QString digits = QString::number(number);
    return number < 0 ? QStringLiteral("00") + digits : digits.rightJustified(3, QLatin1Char('0'));
}

// Lower case, then the first of every run of the letters a to z made upper case.
QString properCased(const QString& entry)
{
    QString name = CaseTable::lower(entry);
    static const QRegularExpression word(QStringLiteral("[a-z]+"));
    for (const QRegularExpressionMatch& match : word.globalMatch(name)) {
        const qsizetype at = match.capturedStart();
        name[at] = QChar(char16_t(name.at(at).unicode() - (u'a' - u'A')));
    }
    return name;
}

QStringList patternsOf(const QString& filter)
{
    QStringList patterns;
    for (const QString& part : filter.split(QLatin1Char(';'))) {
        if (!withoutBlanks(part).isEmpty())
            patterns << withoutBlanks(part);
    }
    return patterns;
}

bool patternLists(const QString& pattern, const QString& name)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    QString expression;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression whole(QRegularExpression::anchoredPattern(expression),
                                   QRegularExpression::CaseInsensitiveOption |
                                       QRegularExpression::DotMatchesEverythingOption);
    return whole.match(name).hasMatch();
}

QString fromLastDot(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : text.mid(dot);
}
} // namespace

bool filterLists(const QString& filter, const QString& name)
{
    const QStringList patterns = patternsOf(filter);
    return std::any_of(patterns.cbegin(), patterns.cend(),
                       [&](const QString& pattern) { return patternLists(pattern, name); });
}

QString incrementExtension(const QString& filter, const QString& entry)
{
    const QString last = fromLastDot(withoutBlanks(filter));
    const QStringList patterns = patternsOf(filter);
    if (patterns.size() > 1) {
        for (const QString& pattern : patterns) {
            if (patternLists(pattern, entry))
                return pattern.contains(QLatin1Char('.')) ? fromLastDot(pattern) : last;
        }
    }
    return last;
}

QString predictedName(Method method, const QString& entry, const MethodInputs& inputs, qint64 number,
                      const QString& extension)
{
    switch (method) {
    case Method::Prefix:
        return withoutBlanks(inputs.prefix) + entry;
    case Method::Increment:
        return withoutBlanks(inputs.prefix) + zeroPadded(number) + extension;
    case Method::Upper:
        return CaseTable::upper(entry);
    case Method::Lower:
        return CaseTable::lower(entry);
    case Method::Proper:
        return properCased(entry);
    case Method::Replace:
        // The first code unit of each box; an empty "with" removes the character.
        return inputs.from.isEmpty() ? entry : QString(entry).replace(inputs.from.front(), inputs.to.left(1));
    }
    return entry;
}

QByteArray DriveModel::hostPath(const QString& drivePath, bool* ok)
{
    const Resolved resolved = resolve(drivePath);
    if (ok)
        *ok = !resolved.hasNul && resolved.carried && !resolved.parts.isEmpty();
    return joined(resolved.parts, resolved.parts.size());
}

Result<> DriveModel::walkParents(const QList<QByteArray>& parts) const
{
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (parts.at(i).size() > nameMax)
            return FileError::of(52);
        const auto found = m_state.entries.find(joined(parts, i + 1));
        if (found == m_state.entries.end() || found->second.kind != DriveSnapshot::Kind::Folder)
            return FileError::of(76);
    }
    return {};
}

Result<> DriveModel::rename(const QString& oldPath, const QString& newPath)
{
    const Resolved from = resolve(oldPath);
    if (from.badWrittenName || from.parts.isEmpty())
        return FileError::of(53);
    if (from.hasNul)
        return FileError::of(52);
    const Resolved to = resolve(newPath);
    if (to.badWrittenName || addsRefused(from.written, to.written) || to.parts.isEmpty() || to.hasNul || !to.carried)
        return FileError::of(52);

    // The old file, looked at first.
    if (const Result<> reached = walkParents(from.parts); !reached)
        return reached.error().number == 76 ? FileError::of(53) : reached.error();
    if (from.parts.last().size() > nameMax)
        return FileError::of(52);
    const QByteArray oldHost = joined(from.parts, from.parts.size());
    const auto old = m_state.entries.find(oldHost);
    if (old == m_state.entries.end() || old->second.kind == DriveSnapshot::Kind::Folder)
        return FileError::of(53);

    const QByteArray newHost = joined(to.parts, to.parts.size());
    if (newHost == oldHost)
        return {}; // the same path, written another way
    if (const Result<> reached = walkParents(to.parts); !reached)
        return reached;
    // Names compare without regard to letter case (looked at before the host is asked, so also
    // before the host finds a name too long): another entry of the new folder that holds
    // the name in another case makes it taken; the old file itself may change its case.
    const QByteArray newParent = joined(to.parts, to.parts.size() - 1);
    const QString folded = QString::fromUtf8(to.parts.last()).toCaseFolded();
    for (const auto& [path, entry] : m_state.entries) {
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray parent = slash < 0 ? QByteArray() : path.left(slash);
        const QByteArray name = path.mid(slash + 1);
        const QString text = QString::fromUtf8(name);
        // A name that is no UTF-8 is no spelling of any name the program can give.
        if (parent == newParent && path != oldHost && text.toUtf8() == name && text.toCaseFolded() == folded)
            return FileError::of(58);
    }
    if (to.parts.last().size() > nameMax)
        return FileError::of(52);
    if (m_state.entries.count(newHost))
        return FileError::of(58); // never replaced, whatever it is
    const DriveSnapshot::Entry moved = old->second;
    m_state.entries.erase(old);
    m_state.entries[newHost] = moved;
    return {};
}

Result<> DriveModel::remove(const QString& path)
{
    const Resolved resolved = resolve(path);
    if (resolved.badWrittenName || resolved.parts.isEmpty())
        return FileError::of(53);
    if (resolved.hasNul)
        return FileError::of(52);
    if (const Result<> reached = walkParents(resolved.parts); !reached)
        return reached.error().number == 76 ? FileError::of(53) : reached.error();
    const auto found = m_state.entries.find(joined(resolved.parts, resolved.parts.size()));
    if (found == m_state.entries.end() || found->second.kind == DriveSnapshot::Kind::Folder)
        return FileError::of(53);
    // Nobody may write it: what a read-only attribute means. A link's own mode says nothing.
    if (found->second.kind == DriveSnapshot::Kind::File && (found->second.mode & 0222) == 0)
        return FileError::of(75);
    m_state.entries.erase(found);
    return {};
}
