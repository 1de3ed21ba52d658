// SPDX-License-Identifier: GPL-3.0-or-later

#include "Orientation.h"

#include <QTransform>
#include <QtEndian>

#include <array>

namespace Orientation {

// Maps an EXIF orientation to Qt's transformation flags and applies them to a decoded picture. The
// tag search ends in the value table, and both the size asked of a decoder and the final turning
// test the same quarter-turn flag, so the two agree on when width and height swap. Absent or
// unusable data yields no transformation, which leaves the picture as stored.
Transformations ofExifValue(int value)
{
    // EXIF's values in order: as stored, mirrored left to right, turned a half, mirrored top to
    // bottom, mirrored along the diagonal, turned a quarter clockwise, mirrored along the other
    // diagonal, turned a quarter anticlockwise.
    constexpr auto transformations = std::to_array<QImageIOHandler::Transformation>({
        QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270,
    });
    if (value < 1 || value > int(transformations.size()))
        return QImageIOHandler::TransformationNone;
    return transformations[std::size_t(value - 1)];
}

Transformations ofExif(QByteArrayView tiff)
{
    constexpr quint16 orientationTag = 0x0112;
    constexpr quint16 shortType = 3;
    constexpr qsizetype entrySize = 12;
    // The byte-order mark and the directory's offset take 8 bytes; the reads below check no bounds
    // themselves.
    if (tiff.size() < 8)
        return QImageIOHandler::TransformationNone;
    const bool little = tiff.startsWith("II*\0");
    if (!little && !tiff.startsWith("MM\0*"))
        return QImageIOHandler::TransformationNone;
    const auto at16 = [&](qsizetype at) {
        const void* bytes = tiff.data() + at;
        return little ? qFromLittleEndian<quint16>(bytes) : qFromBigEndian<quint16>(bytes);
    };
    const auto at32 = [&](qsizetype at) {
        const void* bytes = tiff.data() + at;
        return little ? qFromLittleEndian<quint32>(bytes) : qFromBigEndian<quint32>(bytes);
    };
    // Held in 64 bits, so that an offset of 2^31 or more stays positive and fails the check.
    const qint64 directory = at32(4);
    if (directory > tiff.size() - 2)
        return QImageIOHandler::TransformationNone;
    const int count = at16(directory);
    for (int i = 0; i < count; ++i) {
        const qint64 entry = directory + 2 + i * entrySize;
        // The count comes from the data and may promise more than is there. With the directory at
        // 8, the second entry starts at 22 and needs 34 bytes.
        if (entry > tiff.size() - entrySize)
            break;
        // A single 16-bit value lies in the first two bytes of the entry's value field, in either
        // byte order.
        if (at16(entry) == orientationTag && at16(entry + 2) == shortType && at32(entry + 4) == 1)
            return ofExifValue(at16(entry + 8));
    }
    return QImageIOHandler::TransformationNone;
}

bool turnsAQuarter(Transformations transformations)
{
    // Qt builds its flags from mirror 1, flip 2 and quarter turn 4, so this bit is also set in
    // Rotate270 (7) but not in Rotate180 (3).
    return transformations.testFlag(QImageIOHandler::TransformationRotate90);
}

QSize stored(QSize shown, Transformations transformations)
{
    return turnsAQuarter(transformations) ? shown.transposed() : shown;
}

QImage upright(const QImage& picture, Transformations transformations)
{
    // As Qt's own reader applies them: the mirroring first, then the quarter turn clockwise.
    QImage image = picture.mirrored(transformations.testFlag(QImageIOHandler::TransformationMirror),
                                    transformations.testFlag(QImageIOHandler::TransformationFlip));
    // A turn of 270 arrives here already mirrored both ways, a half turn, and lacks only this
    // quarter.
    if (turnsAQuarter(transformations))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace Orientation
