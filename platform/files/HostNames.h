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

// Whether bytes are UTF-8 as Qt writes it: each character in its shortest form, no halves of a
// surrogate pair, nothing past U+10FFFF. Such bytes decode to a name that encodes back to them, but
// for a leading byte-order mark, which this leaves to the round trip itself (isCarriedUtf8).
inline bool isStrictUtf8(const char* text, std::size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length;) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t more = 0;
        unsigned char low = 0x80; // the range of the byte after the first
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;  // no overlong form
            high = c == 0xED ? 0x9F : 0xBF; // no surrogate half
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
        } else {
            return false;
        }
        if (length - i <= more || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= more; ++k) {
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
                return false;
        }
        i += more + 1;
    }
    return true;
}

// Whether the form carries the name of these host bytes, beyond ASCII: the round trip asked only
// where the bytes alone cannot tell.
inline bool isCarriedUtf8(const char* bytes, std::size_t length)
{
    if (!isStrictUtf8(bytes, length))
        return false;
    const bool byteOrderMark = length >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
                               static_cast<unsigned char>(bytes[1]) == 0xBB &&
                               static_cast<unsigned char>(bytes[2]) == 0xBF;
    if (!byteOrderMark)
        return true;
    const QByteArray raw = QByteArray::fromRawData(bytes, qsizetype(length));
    return QFile::encodeName(QFile::decodeName(raw)) == raw;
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
