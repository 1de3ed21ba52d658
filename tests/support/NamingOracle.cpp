// SPDX-License-Identifier: GPL-3.0-or-later

#include "NamingOracle.h"

#include "NamingRules.h"

#include <QHash>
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

QString predictedName(Method method, const QString& entry, const MethodInputs& inputs, qint64 number,
                      const QString& extension)
{
    switch (method) {
    case Method::Prefix:
        return prefixedName(inputs.prefix, entry);
    case Method::Increment:
        return incrementName(inputs.prefix, padText(number), number, extension);
    case Method::Upper:
        return upperName(entry);
    case Method::Lower:
        return lowerName(entry);
    case Method::Proper:
        return properCase(entry);
    case Method::Replace:
        return replaceChar(entry, inputs.from, inputs.to);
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
