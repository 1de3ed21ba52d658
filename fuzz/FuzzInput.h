// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// One fuzz input, read as texts. The first byte selects the encoding: bit 0 clear, UTF-8 with
// the fields split at the byte 0xFF (which valid UTF-8 never holds); bit 0 set, UTF-16 little
// endian with the fields split at the code unit U+FFFF (a noncharacter no name needs). The
// other bits of that byte are free for a target's own choices. A target that needs a number
// asks for it up front: it is taken little endian from the bytes after the selector.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size, size_t integerBytes = 0)
    {
        if (size == 0)
            return;
        m_selector = data[0];
        ++data;
        --size;
        for (size_t i = 0; i < integerBytes && i < 8 && size > 0; ++i, ++data, --size)
            m_integer |= uint64_t(*data) << (8 * i);
        const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        if (m_selector & 1) {
            QString all(qsizetype(size / 2), Qt::Uninitialized);
            for (qsizetype i = 0; i < all.size(); ++i)
                all[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
            m_fields = all.split(QChar(char16_t(0xFFFF)));
        } else {
            for (const QByteArray& field : bytes.split('\xFF'))
                m_fields.append(QString::fromUtf8(field));
        }
    }

    uint8_t selector() const { return m_selector; }
    int64_t integer() const { return int64_t(m_integer); }
    // Empty beyond the last field, so a short input still gives every field a text.
    QString field(qsizetype i) const { return i < m_fields.size() ? m_fields.at(i) : QString(); }

private:
    uint8_t m_selector = 0;
    uint64_t m_integer = 0;
    QStringList m_fields;
};

// A text as printable ASCII, everything else as \uXXXX, for the report of a broken invariant.
inline QByteArray shown(const QString& text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'\\' && u != u'"') {
            out += char(u);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(u));
            out += escaped;
        }
    }
    return out + "\"";
}

// A broken invariant stops the run the way a crash does, so libFuzzer keeps the input.
#define QV_FUZZ_CHECK(condition, ...)                                                                                  \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "Invariant broken at %s:%d: %s\n", __FILE__, __LINE__, #condition);                   \
            std::fprintf(stderr, __VA_ARGS__);                                                                         \
            std::fputc('\n', stderr);                                                                                  \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
