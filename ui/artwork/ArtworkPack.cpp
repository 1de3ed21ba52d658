// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArtworkPack.h"

#include <QDataStream>
#include <QIODevice>

namespace {
// Packs named pictures into one byte array and takes them apart again: a mark and a count, then
// for each picture its name, width, height, ratio and bare pixel rows. The writer and the reader
// must agree on this order field by field. Pixels go in the machine's own byte order, unlike the
// streamed numbers, so both ends must share it.
constexpr quint32 magic = 0x51564131; // "QVA1"
constexpr QImage::Format format = QImage::Format_ARGB32_Premultiplied;
constexpr int bytesPerPixel = 4;
} // namespace

namespace ArtworkPack {

QString picturesFile(qreal devicePixelRatio)
{
    return QStringLiteral("pictures@%1x.qva").arg(devicePixelRatio);
}

QString firstIconsFile(qreal devicePixelRatio)
{
    return QStringLiteral("icon-first@%1x.qva").arg(devicePixelRatio);
}

QString moreIconsFile(qreal devicePixelRatio)
{
    return QStringLiteral("icon-more@%1x.qva").arg(devicePixelRatio);
}

QByteArray write(const std::vector<Picture>& pictures)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << magic << quint32(pictures.size());
    for (const Picture& picture : pictures) {
        // A null image would be stored as 0 by 0, for which read() refuses the whole file.
        const QImage image = picture.image.convertToFormat(format);
        out << picture.name << quint32(image.width()) << quint32(image.height()) << image.devicePixelRatio();
        for (int y = 0; y < image.height(); ++y)
            out.writeRawData(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * bytesPerPixel);
    }
    return data;
}

std::optional<std::vector<Picture>> read(const QByteArray& data)
{
    QDataStream in(data);
    quint32 mark = 0;
    quint32 count = 0;
    in >> mark >> count;
    if (in.status() != QDataStream::Ok || mark != magic)
        return std::nullopt;
    std::vector<Picture> pictures;
    // A count too large for the data ends in a refusal, as reading past the end sets the stream's
    // status.
    for (quint32 i = 0; i < count; ++i) {
        Picture picture;
        quint32 width = 0;
        quint32 height = 0;
        qreal ratio = 0;
        in >> picture.name >> width >> height >> ratio;
        const qint64 at = in.device()->pos();
        const qint64 bytes = qint64(width) * height * bytesPerPixel;
        // The 4096 limit keeps a picture within 67,108,864 bytes, so the int casts below hold.
        if (in.status() != QDataStream::Ok || width == 0 || height == 0 || width > 4096 || height > 4096 ||
            ratio <= 0 || bytes > data.size() - at)
            return std::nullopt;
        picture.image = QImage(reinterpret_cast<const uchar*>(data.constData() + at), int(width), int(height),
                               int(width) * bytesPerPixel, format);
        picture.image.setDevicePixelRatio(ratio);
        // The image took its pixels past the stream, which must be moved on to the next name.
        in.skipRawData(int(bytes));
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

} // namespace ArtworkPack
