// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureLoader.h"

#include "AreaReduction.h"
#include "BitmapBands.h"
#include "DriveTable.h"
#include "HostErrors.h"
#include "IconEntries.h"
#include "Orientation.h"
#include "PictureBudget.h"
#include "PictureDevice.h"
#include "PngRows.h"
#include "QuietDecoding.h"
#include "RegularFile.h"
#include "TiffLayout.h"

#include <QFile>
#include <QImageReader>

#include <array>

namespace {

// Raster formats whose decoders read nothing but the bytes they are given, tried in this order:
// those with an unmistakable signature first, those with a weak header check last (TGA's footer
// before the icon's four bytes, which an uncompressed TGA's first four match). Left out: vector
// and document formats (SVG, PDF, EPS), which can name other files; ICNS, whose decoder hands
// embedded data of an unknown kind to whichever installed plugin claims it, SVG included; WBMP,
// whose two zero bytes of header many a file that is no picture begins with; MNG, animations
// that next to no program writes. Qt's Netpbm reader takes PBM, PGM and PPM alike, under any of
// the three names: one of them stands for all.
constexpr auto rasterFormats =
    std::to_array<const char*>({"png", "jpeg", "gif", "bmp", "webp", "tiff", "tga", "ico", "xpm", "xbm", "ppm"});

FileError noPicture()
{
    return FileError::of(ErrorNumber::InvalidPicture);
}

Result<QImage> pictureOr(std::optional<QImage> picture)
{
    if (!picture)
        return noPicture();
    return *std::move(picture);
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

// Any other format through Qt's own decoder. JPEG decodes at about the size asked for (libjpeg's
// DCT scaling, down to an eighth of the size); the others decode whole and are shrunk after by
// averaging, within the budget all the same. `image` is the picture of a file that holds several (an icon).
Result<QImage> readByQt(QIODevice& device, const QByteArray& format, QSize frame, qint64 fileSize, int image = 0)
{
    std::optional<PictureBudget::JpegFrame> jpeg;
    if (format == "jpeg" && !(jpeg = PictureBudget::readJpegFrame(device)))
        return noPicture();
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false); // turned here, once shrunk
    if (image > 0 && !reader.jumpToImage(image))
        return noPicture();
    const QSize size = reader.size();
    const Orientation::Transformations turn = reader.transformation();
    const QSize storedFrame = Orientation::stored(frame, turn);
    const QSize decoded = PictureBudget::decodedSize(size, storedFrame);
    QImage picture;
    if (jpeg) {
        if (PictureBudget::jpegCost(*jpeg, decoded) > PictureBudget::jpegAllowance(*jpeg, fileSize))
            return noPicture();
        if (decoded != size)
            reader.setScaledSize(decoded);
        picture = reader.read();
    } else {
        // Decoded whole at the depth the header gives (16-bit colours take 8 bytes a pixel).
        const qint64 depth = std::max(4, QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() / 8);
        const qint64 shrinking = decoded != size ? AreaReduction::shrinkingBytes(size, decoded) : 0;
        if (PictureBudget::imageBytes(size, depth) + shrinking > PictureBudget::allowance(fileSize))
            return noPicture();
        picture = reader.read();
        // A decoder that gave no size before reading is shrunk all the same.
        if (const QSize wanted = PictureBudget::decodedSize(picture.size(), storedFrame); wanted != picture.size())
            picture = AreaReduction::shrunk(picture, wanted);
    }
    if (picture.isNull())
        return noPicture();
    return Orientation::upright(picture, turn);
}

// An icon file by its entry that fills the frame best. A PNG inside goes to the row reader:
// Qt's icon reader would hand it to Qt's PNG reader, which decodes it whole whatever the icon
// claims, and whose errors reach the terminal.
Result<QImage> readIcon(QFile& file, QIODevice& device, QSize frame, const std::stop_token& stop)
{
    const std::optional<IconEntries::Entry> entry = IconEntries::best(device);
    if (!entry)
        return noPicture();
    if (!entry->png)
        return readByQt(device, "ico", frame, file.size(), entry->index);
    PictureDevice inner(file, entry->offset, entry->length, stop);
    return pictureOr(PngRows::read(inner, frame, PictureBudget::allowance(file.size()), stop));
}

// An uncompressed bitmap, a band at a time when it is shrunk.
Result<QImage> readBitmap(QIODevice& device, const BitmapBands::Layout& bitmap, QSize frame, qint64 fileSize,
                          const std::stop_token& stop)
{
    const QSize target = PictureBudget::decodedSize(bitmap.size, frame);
    if (BitmapBands::cost(bitmap, target) > PictureBudget::allowance(fileSize))
        return noPicture();
    return pictureOr(BitmapBands::read(device, bitmap, target, stop));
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
    if (format == "png")
        return pictureOr(PngRows::read(device, frame, PictureBudget::allowance(file.size()), stop));
    if (format == "ico")
        return readIcon(file, device, frame, stop);
    if (format == "bmp") {
        if (const std::optional<BitmapBands::Layout> bitmap = BitmapBands::readLayout(device))
            return readBitmap(device, *bitmap, frame, file.size(), stop);
    }
    if (format == "tiff" && !TiffLayout::readsRight(device))
        return noPicture();
    return readByQt(device, format, frame, file.size());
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
