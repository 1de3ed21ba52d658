// SPDX-License-Identifier: GPL-3.0-or-later

#include "IniText.h"

#include <QStringList>

namespace {

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// One logical line: a section header, a key line, or anything else. A ';' at the start of a line
// makes the rest of the line a comment; outside quotes it also ends a key line; a backslash
// escapes the next character, line ends included; quotes may hold line ends.
struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype equals = -1; // the first '=', or -1
    bool unclosed = false; // a quote still open at the end of the file
};

std::optional<Line> nextLine(const QByteArray& data, qsizetype& at)
{
    const qsizetype size = data.size();
    for (;;) {
        while (at < size && isBlank(data.at(at)))
            ++at;
        if (at >= size)
            return std::nullopt;
        if (data.at(at) != ';')
            break;
        while (at < size && data.at(at) != '\n' && data.at(at) != '\r')
            ++at;
    }
    Line line;
    line.begin = at;
    bool quoted = false;
    while (at < size) {
        const char c = data.at(at);
        if ((c == '\n' || c == '\r' || c == ';') && !quoted)
            break;
        ++at;
        if (c == '=' && line.equals < 0)
            line.equals = at - 1;
        else if (c == '"')
            quoted = !quoted;
        else if (c == '\\' && at < size)
            ++at;
    }
    line.unclosed = quoted;
    line.end = at;
    return line;
}

// Where the line's text ends before the blanks that may precede a comment: what a new key line
// replaces, so that the comment keeps its place.
qsizetype textEnd(const QByteArray& data, const Line& line)
{
    qsizetype end = line.end;
    while (end > line.begin && (data.at(end - 1) == ' ' || data.at(end - 1) == '\t'))
        --end;
    return end;
}

// The end of the line's last row, after a comment that follows it: where a new line goes.
qsizetype rowEnd(const QByteArray& data, const Line& line)
{
    qsizetype at = line.end;
    while (at < data.size() && data.at(at) != '\n' && data.at(at) != '\r')
        ++at;
    return at;
}

// A key or section name: %XX and %UXXXX stand for characters, a backslash for a slash.
QString unescapedKey(QByteArrayView key)
{
    QString out;
    QByteArray run;
    const auto flush = [&] {
        out += QString::fromUtf8(run);
        run.clear();
    };
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char c = key.at(i);
        if (c == '\\') {
            flush();
            out += QLatin1Char('/');
        } else if (c == '%' && i + 1 < key.size()) {
            const bool wide = key.at(i + 1) == 'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype from = i + (wide ? 2 : 1);
            bool ok = false;
            const uint code = from + digits <= key.size() ? key.sliced(from, digits).toByteArray().toUInt(&ok, 16) : 0;
            if (!ok) {
                run += c;
                continue;
            }
            flush();
            out += QChar(char16_t(code));
            i = from + digits - 1;
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

// QSettings marks values of other types with '@'; a string of its own that begins with '@' is
// written with another one before it. Nothing is a string that names no value.
std::optional<QString> typedValue(const QString& value)
{
    if (!value.startsWith(QLatin1Char('@')))
        return value;
    if (value == QLatin1String("@Invalid()"))
        return std::nullopt;
    if (value.startsWith(QLatin1String("@@")))
        return value.mid(1);
    for (const QLatin1String type : {QLatin1String("@ByteArray("), QLatin1String("@String(")}) {
        if (value.startsWith(type) && value.endsWith(QLatin1Char(')')))
            return value.mid(type.size(), value.size() - type.size() - 1);
    }
    return value;
}

// A value: quotes keep blanks and separators, backslash escapes as in C, and unquoted commas make
// a list, read here as its items joined by ", ".
std::optional<QString> unescapedValue(QByteArrayView text)
{
    QStringList items;
    QString item;
    QByteArray run;
    qsizetype keep = 0; // trailing blanks before this length came from quotes or escapes
    bool quoted = false;
    bool wasQuoted = false;
    bool list = false;
    const auto flush = [&] {
        item += QString::fromUtf8(run);
        run.clear();
    };
    const auto endItem = [&] {
        flush();
        if (!wasQuoted) {
            while (item.size() > keep && (item.endsWith(QLatin1Char(' ')) || item.endsWith(QLatin1Char('\t'))))
                item.chop(1);
        }
        items << item;
        item.clear();
        keep = 0;
        wasQuoted = false;
    };
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '\\') {
            flush();
            ++i;
            if (i >= text.size())
                break;
            const char e = text.at(i++);
            static const char codes[] = "a\ab\bf\fn\nr\rt\tv\v\"\"''\\\\??";
            const char* found = nullptr;
            for (const char* p = codes; *p; p += 2) {
                if (*p == e) {
                    found = p;
                    break;
                }
            }
            if (found) {
                item += QLatin1Char(found[1]);
            } else if (e == 'x' || (e >= '0' && e <= '7')) {
                const bool hex = e == 'x';
                char16_t code = hex ? 0 : char16_t(e - '0');
                const qsizetype first = i;
                while (i < text.size()) {
                    const char d = text.at(i);
                    const int digit = digitValue(d);
                    if (digit < 0 || (!hex && digit > 7))
                        break;
                    code = char16_t(code * (hex ? 16 : 8) + digit);
                    ++i;
                }
                if (!hex || i > first) // "\x" without a digit stands for nothing
                    item += QChar(code);
            } else if (e == '\n' || e == '\r') {
                if (i < text.size() && (text.at(i) == '\n' || text.at(i) == '\r') && text.at(i) != e)
                    ++i;
            } // any other escaped character is dropped, as QSettings drops it
            keep = item.size();
        } else if (c == '"') {
            ++i;
            flush();
            wasQuoted = true;
            quoted = !quoted;
            if (!quoted)
                skipBlanks();
            keep = item.size();
        } else if (c == ',' && !quoted) {
            list = true;
            endItem();
            ++i;
            skipBlanks();
        } else {
            run += c;
            ++i;
        }
    }
    endItem();
    if (!list)
        return typedValue(items.front());
    QStringList strings;
    for (const QString& one : items) {
        // An item of another type makes QSettings read the whole list as values, none of them text.
        if (one.startsWith(QLatin1Char('@')) && !one.startsWith(QLatin1String("@@")))
            return QString();
        strings << one.mid(one.startsWith(QLatin1Char('@')) ? 1 : 0);
    }
    return strings.join(QStringLiteral(", "));
}

// A value as QSettings writes a string, so that it and this store read it back alike.
QByteArray escapedValue(const QString& value)
{
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QByteArray out;
    bool needsQuotes = false;
    bool escapeHexDigit = false; // after a numeric escape, a hex digit would be read as part of it
    const auto hex = [](uint c) { return QByteArray::number(c, 16); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        if (escapeHexDigit && c < 0x80 && digitValue(char(c)) >= 0) {
            out += "\\x" + hex(c);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case 0:
            out += "\\0";
            escapeHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F) {
                out += "\\x" + hex(c);
                escapeHexDigit = true;
            } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += text.mid(i, 2).toUtf8();
                ++i;
            } else {
                out += QString(QChar(c)).toUtf8();
            }
        }
    }
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

// Where in the file one key of one section stands.
struct Place {
    std::optional<Line> keyLine;     // the key's effective line: the last, as QSettings reads it
    std::optional<qsizetype> append; // after the section's last line, where a new key goes
    bool unclosed = false;           // the last line's quote runs to the end of the file
};

// Reads the file's lines; fails where QSettings would find the file damaged, in any section: a
// section header without its ']', or a line that is neither a header, a key line nor a comment.
// Such a file may be no settings file at all, and is not added to.
std::optional<Place> find(const QByteArray& data, const QString& section, const QString& key)
{
    Place place;
    bool inSection = false;
    qsizetype at = data.startsWith("\xEF\xBB\xBF") ? 3 : 0; // a byte order mark, as editors write it
    while (const std::optional<Line> line = nextLine(data, at)) {
        const QByteArrayView text = QByteArrayView(data).sliced(line->begin, line->end - line->begin);
        if (text.startsWith('[')) {
            const qsizetype close = text.indexOf(']');
            if (close < 0)
                return std::nullopt;
            const QString name = unescapedKey(text.sliced(1, close - 1).trimmed());
            inSection =
                name.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0 ? section.isEmpty() : name == section;
            if (inSection)
                place.append = rowEnd(data, *line);
            continue;
        }
        if (line->equals < 0)
            return std::nullopt;
        place.unclosed = line->unclosed;
        if (!inSection)
            continue;
        place.append = rowEnd(data, *line);
        if (unescapedKey(text.first(line->equals - line->begin).trimmed()) == key)
            place.keyLine = line;
    }
    return place;
}

std::optional<QString> valueOf(const QByteArray& data, const Line& line)
{
    return unescapedValue(QByteArrayView(data).sliced(line.equals + 1, line.end - line.equals - 1));
}

QByteArray keyLine(const QString& key, const QString& value)
{
    return key.toUtf8() + '=' + escapedValue(value);
}

// The file's bytes with one key set; every other byte stays.
QByteArray withValue(const QByteArray& data, const Place& place, const QString& section, const QString& key,
                     const QString& value)
{
    QByteArray out = data;
    if (place.keyLine) {
        out.replace(place.keyLine->begin, textEnd(data, *place.keyLine) - place.keyLine->begin, keyLine(key, value));
        return out;
    }
    const QByteArray lineEnd = data.contains("\r\n") ? "\r\n" : "\n"; // as the file ends its lines
    if (place.append) {
        out.insert(*place.append, lineEnd + keyLine(key, value));
        return out;
    }
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += lineEnd;
    if (!out.isEmpty())
        out += lineEnd;
    out += '[' + section.toUtf8() + ']' + lineEnd + keyLine(key, value) + lineEnd;
    return out;
}

} // namespace

namespace IniText {

QList<std::optional<QString>> values(const QByteArray& data, const QString& section, const QStringList& keys)
{
    QList<std::optional<QString>> found;
    for (const QString& key : keys) {
        const std::optional<Place> place = find(data, section, key);
        found << (place && place->keyLine ? valueOf(data, *place->keyLine) : std::nullopt);
    }
    return found;
}

std::optional<QByteArray> withValues(const QByteArray& data, const QString& section, const QList<SettingValue>& values)
{
    QByteArray out = data;
    for (const auto& [key, value] : values) {
        // A quote left open would take in any line added after it, and QSettings would read it wrong.
        const std::optional<Place> place = find(out, section, key);
        if (!place || place->unclosed)
            return std::nullopt;
        // A line that reads as the value already stays as it is, however it is spelt.
        if (place->keyLine && valueOf(out, *place->keyLine) == value)
            continue;
        out = withValue(out, *place, section, key, value);
    }
    return out;
}

} // namespace IniText
