// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <array>

#include <zlib.h>

// A small picture of two colour halves, left and right, written in a format by its suffix.
inline bool writePicture(const QString& hostPath, QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, x < size.width() / 2 ? left : right);
    }
    return image.save(hostPath);
}

// Four colour quarters, as the pictures below are made of: a loader that mixes up rows, columns
// or directions shows it.
struct Quarters {
    QColor topLeft, topRight, bottomLeft, bottomRight;
    QColor at(QSize size, int x, int y) const
    {
        const bool left = x < size.width() / 2;
        return y < size.height() / 2 ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
    }
};

// Four colour quarters as an uncompressed 24-bit bitmap, written row by row: a picture of any size
// is made without holding it (7000 x 7000 is 147 MB on disk). Rows are stored bottom-up, as
// bitmaps usually are; `topDown` stores them the other way round.
inline bool writeLargeBitmap(const QString& hostPath, QSize size, const Quarters& colours, bool topDown = false)
{
    const qint64 stride = (qint64(size.width()) * 3 + 3) / 4 * 4;
    const qint64 pixelBytes = stride * size.height();
    QByteArray header(54, '\0');
    const auto put16 = [&header](int at, quint16 value) { qToLittleEndian(value, header.data() + at); };
    const auto put32 = [&header](int at, quint32 value) { qToLittleEndian(value, header.data() + at); };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, quint32(qMin<qint64>(54 + pixelBytes, 0xFFFFFFFF)));
    put32(10, 54); // where the pixels begin
    put32(14, 40); // BITMAPINFOHEADER
    put32(18, quint32(size.width()));
    put32(22, quint32(topDown ? -size.height() : size.height()));
    put16(26, 1);  // planes
    put16(28, 24); // bits per pixel
    put32(34, quint32(qMin<qint64>(pixelBytes, 0xFFFFFFFF)));
    const auto rowOf = [&](QColor left, QColor right) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < size.width(); ++x) {
            const QColor colour = x < size.width() / 2 ? left : right;
            row[3 * x] = char(colour.blue());
            row[3 * x + 1] = char(colour.green());
            row[3 * x + 2] = char(colour.red());
        }
        return row;
    };
    const QByteArray top = rowOf(colours.topLeft, colours.topRight);
    const QByteArray bottom = rowOf(colours.bottomLeft, colours.bottomRight);
    QFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size())
        return false;
    for (int stored = 0; stored < size.height(); ++stored) {
        const int y = topDown ? stored : size.height() - 1 - stored;
        const QByteArray& row = y < size.height() / 2 ? top : bottom;
        if (file.write(row) != row.size())
            return false;
    }
    return file.flush();
}

// Adam7: where each pass starts and how far apart its pixels lie, across and down; a PNG without
// interlacing is one pass over every pixel.
inline constexpr std::array<std::array<qint64, 4>, 7> adam7Passes{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
inline constexpr std::array<qint64, 4> wholePass{0, 0, 1, 1};

// `image` in `format`, in memory.
inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One chunk of a PNG file: length, type, data and the CRC of type and data.
inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(quint32(data.size()), bytes.data());
    bytes += QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 4), uInt(bytes.size() - 4))),
                 crc.data());
    return bytes + crc;
}

// Four colour quarters as an 8-bit RGB PNG, its rows deflated as they are made, so that a picture
// larger than Qt decodes whole is made without holding it; `interlaced` stores it in Adam7's seven
// passes, which Qt cannot write.
inline bool writePng(const QString& hostPath, QSize size, const Quarters& colours, bool interlaced = false)
{
    QFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = 8;                   // bits per sample
    header[9] = 2;                   // RGB
    header[12] = interlaced ? 1 : 0; // Adam7
    if (file.write("\x89PNG\r\n\x1a\n", 8) != 8 || file.write(pngChunk("IHDR", header)) <= 0)
        return false;

    z_stream stream{};
    if (deflateInit(&stream, 1) != Z_OK)
        return false;
    QByteArray out(1 << 20, '\0');
    bool written = true;
    const auto feed = [&](const QByteArray& bytes, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        int state = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            state = deflate(&stream, flush);
            const qsizetype produced = out.size() - qsizetype(stream.avail_out);
            if (produced > 0)
                written = written && file.write(pngChunk("IDAT", out.left(produced))) > 0;
        } while (stream.avail_out == 0 || (flush == Z_FINISH && state != Z_STREAM_END));
    };
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const auto& [x0, y0, dx, dy] = interlaced ? adam7Passes[pass] : wholePass;
        if (x0 >= size.width())
            continue;
        for (int y = y0; y < size.height(); y += dy) {
            QByteArray row(1, '\0'); // filter: none
            for (int x = x0; x < size.width(); x += dx) {
                const QColor colour = colours.at(size, x, y);
                row += char(colour.red());
                row += char(colour.green());
                row += char(colour.blue());
            }
            feed(row, Z_NO_FLUSH);
        }
    }
    feed(QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    return written && file.write(pngChunk("IEND", QByteArray())) > 0;
}

// An icon file whose one picture is `png`, as large icons hold theirs.
inline QByteArray iconHolding(const QByteArray& png)
{
    QByteArray icon(6 + 16, '\0');
    qToLittleEndian(quint16(1), icon.data() + 2);      // an icon
    qToLittleEndian(quint16(1), icon.data() + 4);      // one picture
    qToLittleEndian(quint16(1), icon.data() + 6 + 4);  // planes
    qToLittleEndian(quint16(32), icon.data() + 6 + 6); // bits per pixel
    qToLittleEndian(quint32(png.size()), icon.data() + 6 + 8);
    qToLittleEndian(quint32(icon.size()), icon.data() + 6 + 12);
    return icon + png;
}

// EXIF data of one entry, the orientation `value`, as JPEG's APP1 segment and PNG's eXIf chunk
// hold it: a big-endian TIFF structure.
inline QByteArray exifOrientation(int value)
{
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);          // byte order, 42, the first directory at 8
    tiff += QByteArray("\0\x01", 2);                   // one entry:
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // the orientation, one SHORT,
    tiff += char(0);
    tiff += char(value);
    tiff += QByteArray(2 + 4, '\0'); // padded to 4 bytes; no next directory
    return tiff;
}

// A JPEG with an EXIF segment saying its orientation, as a phone writes it.
inline QByteArray jpegWithOrientation(const QByteArray& jpeg, int value)
{
    const QByteArray body = QByteArray("Exif\0\0", 6) + exifOrientation(value);
    QByteArray length(2, '\0');
    qToBigEndian(quint16(body.size() + 2), length.data());
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + length + body + jpeg.mid(2);
}

// A PNG with an eXIf chunk saying its orientation, after its header.
inline QByteArray pngWithOrientation(const QByteArray& png, int value)
{
    constexpr int afterHeader = 8 + 12 + 13;
    return png.left(afterHeader) + pngChunk("eXIf", exifOrientation(value)) + png.mid(afterHeader);
}

// One picture of an icon file: a bitmap of one colour at 32 bits a pixel or 8 (a colour table),
// or a PNG.
struct IconPicture {
    QSize size;
    QColor colour;
    int depth = 32;
    bool png = false;
};

// An icon file of these pictures, in this order; each bitmap with its mask, all opaque.
inline QByteArray iconOf(const QList<IconPicture>& pictures)
{
    QList<QByteArray> data;
    for (const IconPicture& picture : pictures) {
        const int width = picture.size.width();
        const int height = picture.size.height();
        if (picture.png) {
            QImage image(picture.size, QImage::Format_RGB32);
            image.fill(picture.colour);
            data += encoded(image, "PNG");
            continue;
        }
        const int stride = (width * picture.depth + 31) / 32 * 4;
        const int maskStride = (width + 31) / 32 * 4;
        QByteArray dib(40, '\0');
        qToLittleEndian(quint32(40), dib.data());
        qToLittleEndian(qint32(width), dib.data() + 4);
        qToLittleEndian(qint32(2 * height), dib.data() + 8); // the colours' rows and the mask's
        qToLittleEndian(quint16(1), dib.data() + 12);
        qToLittleEndian(quint16(picture.depth), dib.data() + 14);
        qToLittleEndian(quint32((stride + maskStride) * height), dib.data() + 20);
        QByteArray row(stride, '\0');
        if (picture.depth == 8) {
            qToLittleEndian(quint32(256), dib.data() + 32); // colours used
            QByteArray table(256 * 4, '\0');
            table[0] = char(picture.colour.blue());
            table[1] = char(picture.colour.green());
            table[2] = char(picture.colour.red());
            dib += table; // every pixel is colour 0
        } else {
            for (int x = 0; x < width; ++x) {
                row[4 * x] = char(picture.colour.blue());
                row[4 * x + 1] = char(picture.colour.green());
                row[4 * x + 2] = char(picture.colour.red());
                row[4 * x + 3] = char(255);
            }
        }
        for (int y = 0; y < height; ++y)
            dib += row;
        dib += QByteArray(maskStride * height, '\0');
        data += dib;
    }
    QByteArray icon(6, '\0');
    qToLittleEndian(quint16(1), icon.data() + 2); // an icon
    qToLittleEndian(quint16(pictures.size()), icon.data() + 4);
    qint64 offset = 6 + 16 * pictures.size();
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        QByteArray entry(16, '\0');
        entry[0] = char(pictures[i].size.width() >= 256 ? 0 : pictures[i].size.width());
        entry[1] = char(pictures[i].size.height() >= 256 ? 0 : pictures[i].size.height());
        qToLittleEndian(quint16(1), entry.data() + 4);
        qToLittleEndian(quint16(pictures[i].depth), entry.data() + 6);
        qToLittleEndian(quint32(data[i].size()), entry.data() + 8);
        qToLittleEndian(quint32(offset), entry.data() + 12);
        icon += entry;
        offset += data[i].size();
    }
    for (const QByteArray& bytes : data)
        icon += bytes;
    return icon;
}
