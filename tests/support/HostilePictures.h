// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "JpegWriter.h"
#include "Pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>
#include <QtEndian>

#include <zlib.h>

// Files an attacker could drop into a folder of pictures.
namespace HostilePictures {

// An SVG document of one embedded picture, read from `href`: the file itself, a file elsewhere.
inline QByteArray svgReferringTo(const QString& href)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" "
           "height=\"64\"><image x=\"0\" y=\"0\" width=\"64\" height=\"64\" xlink:href=\"" +
           href.toUtf8() + "\"/></svg>";
}

// An SVG document that takes seconds to draw: thousands of large, half transparent circles.
inline QByteArray slowSvg()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
    for (int i = 0; i < 3000; ++i) {
        svg += "<circle cx=\"" + QByteArray::number(i * 37 % 1000) + "\" cy=\"" + QByteArray::number(i * 53 % 1000) +
               "\" r=\"" + QByteArray::number(200 + i % 300) + "\" fill=\"#" +
               QByteArray::number(0x100000 + i * 2711 % 0xefffff, 16) + "\" fill-opacity=\"0.5\"/>\n";
    }
    return svg + "</svg>\n";
}

// A JPEG whose header claims another size than its data holds; empty when `jpeg` has no frame.
inline QByteArray withClaimedSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype i = 0; i + 8 < jpeg.size(); ++i) {
        const uchar marker = uchar(jpeg.at(i + 1));
        // Baseline, progressive, and both arithmetically coded.
        if (uchar(jpeg.at(i)) == 0xFF && (marker == 0xC0 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA)) {
            // Marker, length (2), precision (1), height (2), width (2).
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    return QByteArray();
}

// A progressive JPEG of under a kilobyte whose frame claims `width` x `height`. libjpeg keeps every
// coefficient of a progressive picture, whatever size it is asked for: 2 bytes per pixel and
// colour component at full size.
inline QByteArray progressiveJpegClaiming(int width, int height)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(QColor(40, 160, 90));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(small))
        return QByteArray();
    return withClaimedSize(jpeg, width, height);
}

// Where the data of a JPEG's first scan begins: past the scan's header.
inline qsizetype firstScanData(const QByteArray& jpeg)
{
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    if (scan < 0 || scan + 4 > jpeg.size())
        return -1;
    return scan + 2 + qFromBigEndian<quint16>(jpeg.constData() + scan + 2);
}

// A 16 x 16 JPEG in `mode` whose frame claims `claimed`, followed by as many bytes (after the
// first scan's header) as `codedBytes`: a file that holds that much data for what it claims.
inline QByteArray jpegClaiming(QSize claimed, qint64 codedBytes, const JpegMode& mode = {})
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(QColor(40, 160, 90));
    QByteArray jpeg = withClaimedSize(jpegOf(small, mode), claimed.width(), claimed.height());
    const qsizetype data = firstScanData(jpeg);
    if (jpeg.isEmpty() || data < 0 || jpeg.size() - data > codedBytes)
        return QByteArray();
    return jpeg + QByteArray(codedBytes - (jpeg.size() - data), '\0');
}

// A PNG of `width` x `height` black RGB pixels whose data deflate squeezes about a thousandfold
// (30000 x 30000 is 2.7 GB of pixels in 2.6 MB), written without ever holding the pixels: one
// compressed run of zeros, flushed so that it stands alone, is repeated. `interlaced` stores it in
// Adam7's passes; a `fileSize` is made up by a private chunk after the pixels.
inline bool writeBlackPng(const QString& hostPath, quint32 width, quint32 height, bool interlaced = false,
                          qint64 fileSize = 0)
{
    QFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto chunk = [&file](const char* type, const QByteArray& data) {
        return file.write(pngChunk(type, data)) == data.size() + 12;
    };
    // Raw deflate of `count` zero bytes, ended by a full flush (`last` false) or as the final block.
    const auto deflated = [](qint64 count, bool last) {
        z_stream stream{};
        QByteArray out;
        if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return out;
        const QByteArray zeros(int(count), '\0');
        out.resize(int(count / 500 + 1024));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(zeros.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
        out.resize(int(stream.total_out));
        deflateEnd(&stream);
        return out;
    };

    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB; compression and filter stay 0
    header[12] = interlaced ? 1 : 0;
    if (file.write("\x89PNG\r\n\x1a\n", 8) != 8 || !chunk("IHDR", header))
        return false;
    // A filter byte per row, then the pixels; each of Adam7's passes has rows of its own.
    qint64 total = 0;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const auto [x0, y0, dx, dy] = interlaced ? adam7Passes[pass] : wholePass;
        const qint64 columns = width > x0 ? (width - x0 + dx - 1) / dx : 0;
        const qint64 rows = height > y0 ? (height - y0 + dy - 1) / dy : 0;
        if (columns > 0)
            total += rows * (1 + 3 * columns);
    }
    constexpr qint64 run = 1 << 20;
    const QByteArray repeated = deflated(run, false);
    QByteArray start("\x78\x01", 2); // the zlib header, in front of the first run
    qint64 written = 0;
    for (; written + run <= total; written += run) {
        if (repeated.isEmpty() || !chunk("IDAT", start + repeated))
            return false;
        start.clear();
    }
    // Adler-32 of `total` zeros: the sum of the bytes stays 1, the sum of those sums is `total`.
    QByteArray adler(4, '\0');
    qToBigEndian(quint32((total % 65521) << 16 | 1), adler.data());
    if (!chunk("IDAT", start + deflated(total - written, true) + adler))
        return false;
    // The rest up to `fileSize`, in a chunk that decoders skip, before the end's 12 bytes.
    const qint64 padding = fileSize - file.pos() - 12 - 12;
    if (padding >= 0 && !chunk("prIv", QByteArray(padding, 'x')))
        return false;
    return chunk("IEND", QByteArray()) && (fileSize == 0 || file.pos() == fileSize);
}

} // namespace HostilePictures
