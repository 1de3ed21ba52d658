// SPDX-License-Identifier: GPL-3.0-or-later

#include "TiffLayout.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

// Decides from a TIFF's first directory whether its pixel layout suits Qt's reader. The check
// makes a Directory over the device and has it walk header, entry count and entries, keeping three
// tag values in its fields; the verdict is then drawn from those fields. Byte order and offset
// width are settled from the header first, because every later number depends on them.
constexpr quint16 bitsPerSampleTag = 258;
constexpr quint16 samplesPerPixelTag = 277;
constexpr quint16 planarConfigurationTag = 284;
constexpr quint16 separatePlanes = 2;
constexpr quint16 shortType = 3;
constexpr quint16 longType = 4;

// Reads the numbers of a classic TIFF (32-bit offsets) or a BigTIFF (64-bit) in its byte order.
class Directory {
public:
    explicit Directory(QIODevice& device)
        : m_device(device)
    {
    }

    // The first directory's values of the three tags, each at its default when absent.
    bool read()
    {
        // Sixteen bytes cover the BigTIFF header; a classic one needs only 8, so a shorter read is
        // still enough for it.
        const QByteArray header = bytesAt(0, 16);
        if (header.size() < 8)
            return false;
        m_little = header.startsWith("II");
        if (!m_little && !header.startsWith("MM"))
            return false;
        const quint16 version = number(header, 2, 2);
        m_big = version == 43;
        if (!m_big && version != 42)
            return false;
        if (m_big && header.size() < 16)
            return false;
        // A 64-bit offset too large for qint64 turns negative here, and bytesAt() then returns
        // nothing.
        const qint64 directory = m_big ? qint64(number(header, 8, 8)) : qint64(number(header, 4, 4));
        const int countSize = m_big ? 8 : 2;
        const int entrySize = m_big ? 20 : 12;
        const QByteArray countBytes = bytesAt(directory, countSize);
        if (countBytes.size() != countSize)
            return false;
        // The cap bounds what a damaged count can ask for: 4096 entries of 20 bytes are 81920
        // bytes, well within the limit in bytesAt().
        const quint64 count = std::min<quint64>(number(countBytes, 0, countSize), 4096);
        const QByteArray entries = bytesAt(directory + countSize, qint64(count) * entrySize);
        // When the file ends inside the directory, only the entries that are there whole are
        // looked at.
        for (qint64 at = 0; at + entrySize <= entries.size(); at += entrySize) {
            const quint16 tag = number(entries, at, 2);
            const quint16 type = number(entries, at + 2, 2);
            if ((tag != bitsPerSampleTag && tag != samplesPerPixelTag && tag != planarConfigurationTag) ||
                (type != shortType && type != longType))
                continue;
            const int valueAt = m_big ? 12 : 8;
            const int valueSize = m_big ? 8 : 4;
            const int typeSize = type == shortType ? 2 : 4;
            const quint64 values = number(entries, at + 4, m_big ? 8 : 4);
            // The first value: in the entry when they all fit there, else where the entry points.
            quint64 first = 0;
            // Three 16-bit samples take 6 bytes: too many for the 4 of a classic entry, so they
            // lie elsewhere, but they fit in the 8 of a BigTIFF entry.
            if (values * typeSize <= quint64(valueSize)) {
                // Read at the value's own size, since short values are packed from the field's
                // start: in an MM file 00 02 00 00 is 2, but 131072 if read as four bytes.
                first = number(entries, at + valueAt, typeSize);
            } else {
                const QByteArray elsewhere = bytesAt(qint64(number(entries, at + valueAt, valueSize)), typeSize);
                if (elsewhere.size() != typeSize)
                    return false;
                first = number(elsewhere, 0, typeSize);
            }
            if (tag == bitsPerSampleTag)
                bitsPerSample = first;
            else if (tag == samplesPerPixelTag)
                samplesPerPixel = first;
            else
                planarConfiguration = first;
        }
        return true;
    }

    quint64 bitsPerSample = 1;
    quint64 samplesPerPixel = 1;
    quint64 planarConfiguration = 1;

private:
    QByteArray bytesAt(qint64 at, qint64 length)
    {
        if (at < 0 || length < 0 || length > (1 << 20) || !m_device.seek(at))
            return QByteArray();
        return m_device.read(length);
    }

    // Does no bounds check: callers make sure that `size` bytes exist at `at`.
    quint64 number(const QByteArray& bytes, qint64 at, int size) const
    {
        const char* data = bytes.constData() + at;
        switch (size) {
        case 2:
            return m_little ? qFromLittleEndian<quint16>(data) : qFromBigEndian<quint16>(data);
        case 4:
            return m_little ? qFromLittleEndian<quint32>(data) : qFromBigEndian<quint32>(data);
        default:
            return m_little ? qFromLittleEndian<quint64>(data) : qFromBigEndian<quint64>(data);
        }
    }

    QIODevice& m_device;
    bool m_little = true;
    bool m_big = false;
};

} // namespace

namespace TiffLayout {

bool readsRight(QIODevice& device)
{
    Directory directory(device);
    const bool read = directory.read();
    device.seek(0);
    if (!read)
        return true;
    // Three 16-bit samples in separate planes give false; with 8 bits, or a single sample, the
    // answer is true.
    return !(directory.samplesPerPixel > 1 && directory.planarConfiguration == separatePlanes &&
             directory.bitsPerSample > 8);
}

} // namespace TiffLayout
