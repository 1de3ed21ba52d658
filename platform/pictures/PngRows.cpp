// SPDX-License-Identifier: GPL-3.0-or-later

#include "PngRows.h"

#include "AreaReduction.h"
#include "Orientation.h"
#include "PictureBudget.h"

#include <QIODevice>
#include <QtEndian>

#include <png.h>

#include <vector>

namespace {

// What libpng's callbacks reach through its io pointer.
struct Source {
    QIODevice* device;
    const std::stop_token* stop;
};

extern "C" {

[[noreturn]] void failQuietly(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep data, size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    while (length > 0) {
        const qint64 read =
            source->stop->stop_requested() ? -1 : source->device->read(reinterpret_cast<char*>(data), qint64(length));
        if (read <= 0)
            png_error(png, "read");
        data += read;
        length -= size_t(read);
    }
}

} // extern "C"

// libpng reports an error by a long jump back to where setjmp was called. The steps below that
// call libpng hold nothing that needs destroying, so that the jump skips no destructor; what they
// need is made between them.
struct Reading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Source source;
    ~Reading() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct Header {
    QSize size;
    int passes = 1;
    Orientation::Transformations turn = QImageIOHandler::TransformationNone;
};

// The header, and libpng set to hand every row over as 8-bit ARGB32 in memory order.
bool readHeader(Reading& reading, Header& header)
{
    if (setjmp(png_jmpbuf(reading.png)))
        return false;
    png_set_read_fn(reading.png, &reading.source, readBytes);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    // As Qt reads them: some writers' streams claim a smaller window than they use.
    png_set_option(reading.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    png_read_info(reading.png, reading.info);
#ifdef PNG_eXIf_SUPPORTED
    // The orientation of an eXIf chunk before the pixels, as browsers take it.
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(reading.png, reading.info, &exifSize, &exif) && exif)
        header.turn = Orientation::ofExif(QByteArrayView(reinterpret_cast<const char*>(exif), qsizetype(exifSize)));
#endif
    png_set_expand(reading.png); // a palette, fewer than 8 bits, transparency by colour key
    png_set_scale_16(reading.png);
    png_set_gray_to_rgb(reading.png);
    png_set_add_alpha(reading.png, 0xFF, PNG_FILLER_AFTER);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_bgr(reading.png); // QRgb is B, G, R, A in memory
    else
        png_set_swap_alpha(reading.png);
    header.passes = png_set_interlace_handling(reading.png);
    png_read_update_info(reading.png, reading.info);
    const png_uint_32 width = png_get_image_width(reading.png, reading.info);
    const png_uint_32 height = png_get_image_height(reading.png, reading.info);
    // libpng refuses more than a million either way by itself.
    header.size = QSize(int(width), int(height));
    return png_get_rowbytes(reading.png, reading.info) == size_t(width) * 4;
}

// One pass over the rows, each shrunk as it comes.
bool readRows(Reading& reading, int height, std::vector<uchar>& row, AreaReduction& reduction,
              const std::stop_token& stop)
{
    if (setjmp(png_jmpbuf(reading.png)))
        return false;
    for (int y = 0; y < height; ++y) {
        if (stop.stop_requested())
            return false;
        png_read_row(reading.png, row.data(), nullptr);
        reduction.addRow(y, reinterpret_cast<const QRgb*>(row.data()));
    }
    return true;
}

// Every pass over the whole picture; each pass fills in more of its rows.
bool readInterlaced(Reading& reading, int height, int passes, std::vector<uchar>& picture, size_t rowBytes,
                    const std::stop_token& stop)
{
    if (setjmp(png_jmpbuf(reading.png)))
        return false;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            if (stop.stop_requested())
                return false;
            png_read_row(reading.png, picture.data() + size_t(y) * rowBytes, nullptr);
        }
    }
    return true;
}

} // namespace

namespace PngRows {

std::optional<QImage> read(QIODevice& device, QSize frame, qint64 allowance, const std::stop_token& stop)
{
    Reading reading;
    reading.source = Source{&device, &stop};
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
    if (!reading.png)
        return std::nullopt;
    reading.info = png_create_info_struct(reading.png);
    Header header;
    if (!reading.info || !readHeader(reading, header) || header.size.isEmpty())
        return std::nullopt;

    const QSize target = PictureBudget::decodedSize(header.size, Orientation::stored(frame, header.turn));
    const size_t rowBytes = size_t(header.size.width()) * 4;
    const qint64 held = header.passes > 1 ? PictureBudget::imageBytes(header.size) : qint64(rowBytes);
    if (held + AreaReduction::workingBytes(target) > allowance)
        return std::nullopt;
    AreaReduction reduction(header.size, target);
    if (header.passes == 1) {
        std::vector<uchar> row(rowBytes);
        if (!readRows(reading, header.size.height(), row, reduction, stop))
            return std::nullopt;
    } else {
        std::vector<uchar> picture(static_cast<size_t>(held));
        if (!readInterlaced(reading, header.size.height(), header.passes, picture, rowBytes, stop))
            return std::nullopt;
        for (int y = 0; y < header.size.height(); ++y)
            reduction.addRow(y, reinterpret_cast<const QRgb*>(picture.data() + size_t(y) * rowBytes));
    }
    QImage result = reduction.result();
    if (result.isNull())
        return std::nullopt;
    return Orientation::upright(result, header.turn);
}

} // namespace PngRows
