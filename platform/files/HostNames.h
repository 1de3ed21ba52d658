// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>

// Names between the drive-letter form and the host's bytes. The form carries a name only when
// the round trip to host bytes and back gives it unchanged: a name that came back as another one
// (half a surrogate pair, bytes that are no UTF-8) would make the program act on another file than
// the one it shows. Plain ASCII always comes back, and most names are plain ASCII, so they skip the
// codec.

// "." and "..", which every folder listing holds and no list shows.
inline bool isDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One entry of a folder as the host takes it: not empty, not "." or "..", no separator of either
// form and no NUL. Whether the host can carry its text is a question of its own (isCarried).
inline bool isPlainEntryName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull())
            return false;
    }
    return true;
}

// The host's bytes of `name`; false when they do not give `name` back.
inline bool encodeCarried(const QString& name, QByteArray& bytes)
{
    const qsizetype size = name.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(name.constData());
    qsizetype i = 0;
    while (i < size && units[i] < 0x80)
        ++i;
    if (i == size) {
        bytes.resize(size);
        char* out = bytes.data();
        for (qsizetype j = 0; j < size; ++j)
            out[j] = char(units[j]);
        return true;
    }
    bytes = QFile::encodeName(name);
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QFile::decodeName(bytes) == name;
    }
    return true;
}

// Whether host bytes of `name` give it back; encodeCarried without keeping the bytes.
inline bool isCarried(const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            return QFile::decodeName(QFile::encodeName(name)) == name;
    }
    return true;
}

// What a host entry's bytes are to the drive-letter form: plain ASCII, which is the name as it
// stands; other bytes, which need the round trip; or a backslash, which the form reads as a
// separator and so cannot carry.
enum class HostBytes { Ascii, Other, Refused };

inline HostBytes classifyHostBytes(const char* bytes, std::size_t length)
{
    HostBytes kind = HostBytes::Ascii;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\')
            return HostBytes::Refused; // never part of a multi-byte sequence
        if (c >= 0x80)
            kind = HostBytes::Other;
    }
    return kind;
}

// The name of a host entry from its bytes; false when the form cannot carry it.
inline bool decodeCarried(const char* bytes, std::size_t length, QString& name)
{
    const HostBytes kind = classifyHostBytes(bytes, length);
    if (kind == HostBytes::Refused)
        return false;
    const QByteArray raw = QByteArray::fromRawData(bytes, qsizetype(length));
    if (kind == HostBytes::Ascii) {
        name = QString::fromLatin1(raw);
        return true;
    }
    name = QFile::decodeName(raw);
    return QFile::encodeName(name) == raw;
}
