// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureLoader.h"

#include "BitmapBands.h"
#include "DriveTable.h"
#include "HostErrors.h"
#include "PictureBudget.h"
#include "PictureDevice.h"
#include "PngRows.h"
#include "QuietDecoding.h"
#include "RegularFile.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <array>

namespace {

// Raster formats whose decoders read nothing but the bytes they are given, tried in this order:
// those with an unmistakable signature first, those with a weak header check last. Left out:
// vector and document formats (SVG, PDF, EPS), which can name other files, and ICNS, whose decoder
// hands embedded data of an unknown kind to whichever installed plugin claims it, SVG included.
constexpr auto rasterFormats = std::to_array<const char*>(
    {"png", "jpeg", "gif", "bmp", "webp", "tiff", "ico", "xpm", "xbm", "pbm", "pgm", "ppm", "tga"});

FileError noPicture()
{
    return FileError::of(ErrorNumber::InvalidPicture);
}

// The first raster format whose decoder recognises the content, or empty.
QByteArray rasterFormatOf(QIODevice& device)
{
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    for (const char* format : rasterFormats) {
        if (!installed.contains(format) || !device.seek(0))
            continue;
        QImageReader probe(&device, format);
        probe.setAutoDetectImageFormat(false); // this decoder or none
        if (probe.canRead())
            return format;
    }
    return QByteArray();
}

// Where the first picture of an icon file lies when it is a PNG (as large icons are): Qt's icon
// reader would hand it to Qt's PNG reader, which decodes it whole whatever the icon claims, and
// whose errors reach the terminal.
std::optional<std::pair<qint64, qint64>> pngInIcon(QIODevice& device)
{
    // The directory (reserved, type, count) and its first entry, whose last 8 bytes are the
    // picture's length and place.
    const QByteArray directory = device.peek(6 + 16);
    if (directory.size() != 6 + 16 || qFromLittleEndian<quint16>(directory.constData() + 4) == 0)
        return std::nullopt;
    const qint64 length = qFromLittleEndian<quint32>(directory.constData() + 14);
    const qint64 offset = qFromLittleEndian<quint32>(directory.constData() + 18);
    if (!device.seek(offset))
        return std::nullopt;
    const bool png = device.peek(8) == QByteArray("\x89PNG\r\n\x1a\n", 8);
    device.seek(0);
    if (!png)
        return std::nullopt;
    return std::pair(offset, length);
}

// Any other format through Qt's own decoder, asked for `decoded`; those that cannot scale while
// they decode (all but JPEG) decode whole and scale after, within the budget all the same.
Result<QImage> readByQt(QIODevice& device, const QByteArray& format, QSize frame, qint64 allowance)
{
    std::optional<PictureBudget::JpegFrame> jpeg;
    if (format == "jpeg" && !(jpeg = PictureBudget::readJpegFrame(device)))
        return noPicture();
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    const QSize decoded = PictureBudget::decodedSize(size, frame);
    // Decoded whole at the depth the header gives (16-bit colours take 8 bytes a pixel), then
    // scaled at 4 bytes a pixel.
    const qint64 depth = std::max(4, QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() / 8);
    const qint64 cost = jpeg ? PictureBudget::jpegCost(*jpeg, decoded)
                             : PictureBudget::imageBytes(size, depth) + PictureBudget::imageBytes(decoded);
    if (cost > allowance)
        return noPicture();
    if (decoded != size)
        reader.setScaledSize(decoded);
    QImage image = reader.read();
    if (image.isNull())
        return noPicture();
    return image;
}

Result<QImage> decode(QFile& file, QSize frame, const std::stop_token& stop)
{
    PictureDevice device(file, 0, file.size(), stop);
    // The decoder reads from this device only; it is told no name, so neither the name's
    // extension nor a file beside it plays a part. What the file holds decides its format: a
    // JPEG named ".bmp" is still a picture, an SVG document named ".jpg" is none.
    const QByteArray format = rasterFormatOf(device);
    if (format.isEmpty() || !device.seek(0))
        return noPicture();
    const qint64 allowance = PictureBudget::allowance(file.size());

    std::optional<QImage> shrunk;
    if (format == "png") {
        shrunk = PngRows::read(device, frame, allowance, stop);
    } else if (const auto icon = format == "ico" ? pngInIcon(device) : std::nullopt) {
        PictureDevice inner(file, icon->first, icon->second, stop);
        shrunk = PngRows::read(inner, frame, allowance, stop);
    } else if (const auto bitmap = format == "bmp" ? BitmapBands::readLayout(device) : std::nullopt;
               bitmap && PictureBudget::decodedSize(bitmap->size, frame) != bitmap->size) {
        const QSize target = PictureBudget::decodedSize(bitmap->size, frame);
        if (BitmapBands::cost(*bitmap, target) <= allowance)
            shrunk = BitmapBands::read(device, *bitmap, target, stop);
    } else {
        return readByQt(device, format, frame, allowance);
    }
    if (!shrunk)
        return noPicture();
    return *std::move(shrunk);
}

// A folder is no file at all; anything else that is no regular file is no picture to be read.
FileError notOpenedError(const NotOpened& notOpened)
{
    switch (notOpened.kind) {
    case NotOpened::Folder:
        return FileError::of(ErrorNumber::FileNotFound);
    case NotOpened::NotRegular:
        return FileError::of(ErrorNumber::PathFileAccess);
    case NotOpened::Absent:
    case NotOpened::Refused:
        break;
    }
    return FileError::of(hostErrorNumber(notOpened.error, openFileErrors));
}

} // namespace

HostPictureLoader::HostPictureLoader(const DriveTable& drives)
    : m_drives(drives)
{
}

Result<QImage> HostPictureLoader::load(const QString& path, QSize frame, std::stop_token stop)
{
    const Result<QByteArray> host = m_drives.toHost(path);
    if (!host)
        return host.error();
    QFile file;
    struct stat status;
    if (const std::optional<NotOpened> notOpened = openRegularFile(*host, file, status))
        return notOpenedError(*notOpened);
    const QuietDecoding quiet;
    Result<QImage> picture = decode(file, frame, stop);
    // A decoder cut short by a stop may still hand over what it had: that is no picture.
    if (stop.stop_requested())
        return noPicture();
    return picture;
}
