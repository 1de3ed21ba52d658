// SPDX-License-Identifier: GPL-3.0-or-later

#include "BitmapBands.h"

#include "AreaReduction.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// A band holds at most this much, as stored and as decoded (4 bytes a pixel).
constexpr qint64 bandBytes = qint64(4) << 20;
constexpr qint64 largestHeader = 64 * 1024;

// Offsets in the file header and the info header that follows it.
constexpr int fileSizeAt = 2;
constexpr int pixelsAt = 10;
constexpr int infoSizeAt = 14;
constexpr int widthAt = 18;
constexpr int heightAt = 22;
constexpr int planesAt = 26;
constexpr int bitsAt = 28;
constexpr int compressionAt = 30;
constexpr int imageSizeAt = 34;
constexpr int coloursUsedAt = 46;
constexpr int fileHeaderSize = 14;
constexpr int headersSize = 54;
// OS/2's header of 12 bytes: 16-bit width, height, planes and bits; colours of 3 bytes.
constexpr int coreInfoSize = 12;
constexpr int coreWidthAt = 18;
constexpr int coreHeightAt = 20;
constexpr int corePlanesAt = 22;
constexpr int coreBitsAt = 24;
constexpr auto coreBitCounts = std::to_array<quint16>({1, 4, 8, 24});

constexpr quint32 uncompressed = 0;
constexpr quint32 bitFields = 3;
// The info headers Qt reads with a 32-bit width and height.
constexpr auto infoSizes = std::to_array<quint32>({40, 52, 56, 64, 108, 124});
constexpr auto bitCounts = std::to_array<quint16>({1, 4, 8, 16, 24, 32});
constexpr quint32 v4InfoSize = 108; // from here on the bit masks are part of the info header

template<class T> T field(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<T>(bytes.constData() + at);
}

template<class T> void setField(QByteArray& bytes, int at, T value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// What the file's headers say, before they are put in the form Qt is given.
struct Stored {
    QSize size;
    bool topDown = false;
    quint16 bits = 0;
    qint64 pixels = 0;   // where the pixels start
    qint64 tableAt = 0;  // where the colour table starts
    quint32 colours = 0; // in the table, as many as lie before the pixels
};

// An OS/2 bitmap as a Windows one: the same pixels after a 40-byte info header and a table of
// 4-byte colours.
QByteArray windowsHeader(const QByteArray& start, const Stored& stored)
{
    QByteArray header(headersSize, '\0');
    header[0] = 'B';
    header[1] = 'M';
    setField(header, pixelsAt, quint32(headersSize + 4 * stored.colours));
    setField(header, infoSizeAt, quint32(40));
    setField(header, widthAt, qint32(stored.size.width()));
    setField(header, heightAt, qint32(stored.size.height()));
    setField(header, planesAt, quint16(1));
    setField(header, bitsAt, stored.bits);
    setField(header, coloursUsedAt, stored.colours);
    for (quint32 i = 0; i < stored.colours; ++i) {
        const QByteArray colour = start.mid(stored.tableAt + 3 * i, 3);
        header += colour + '\0';
    }
    return header;
}

std::optional<Stored> readCore(const QByteArray& start, qint64 pixels)
{
    Stored stored;
    stored.size = QSize(field<quint16>(start, coreWidthAt), field<quint16>(start, coreHeightAt));
    stored.bits = field<quint16>(start, coreBitsAt);
    if (std::find(coreBitCounts.begin(), coreBitCounts.end(), stored.bits) == coreBitCounts.end() ||
        field<quint16>(start, corePlanesAt) != 1 || stored.size.isEmpty())
        return std::nullopt;
    stored.pixels = pixels;
    stored.tableAt = fileHeaderSize + coreInfoSize;
    if (stored.bits <= 8)
        stored.colours = quint32(std::clamp<qint64>((pixels - stored.tableAt) / 3, 0, qint64(1) << stored.bits));
    return stored;
}

std::optional<Stored> readWindows(const QByteArray& start, quint32 infoSize, qint64 pixels)
{
    const auto width = field<qint32>(start, widthAt);
    const auto height = field<qint32>(start, heightAt);
    Stored stored;
    stored.bits = field<quint16>(start, bitsAt);
    const auto compression = field<quint32>(start, compressionAt);
    if (std::find(bitCounts.begin(), bitCounts.end(), stored.bits) == bitCounts.end() ||
        field<quint16>(start, planesAt) != 1)
        return std::nullopt;
    if (!(compression == uncompressed || (compression == bitFields && (stored.bits == 16 || stored.bits == 32))))
        return std::nullopt;
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return std::nullopt;
    stored.size = QSize(width, std::abs(height));
    stored.topDown = height < 0;
    stored.pixels = pixels;
    // The masks after an older header come before the table.
    const qint64 masks = compression == bitFields && infoSize < v4InfoSize ? 12 : 0;
    stored.tableAt = fileHeaderSize + infoSize + masks;
    if (pixels < stored.tableAt)
        return std::nullopt;
    if (stored.bits <= 8) {
        const quint32 claimed = field<quint32>(start, coloursUsedAt);
        const qint64 wanted = claimed ? std::min<qint64>(claimed, 256) : qint64(1) << stored.bits;
        stored.colours = quint32(std::min<qint64>(wanted, (pixels - stored.tableAt) / 4));
    }
    return stored;
}

} // namespace

namespace BitmapBands {

std::optional<Layout> readLayout(QIODevice& device)
{
    const qint64 position = device.pos();
    const QByteArray start = device.peek(headersSize);
    if (start.size() < fileHeaderSize + coreInfoSize || !start.startsWith("BM"))
        return std::nullopt;
    const auto infoSize = field<quint32>(start, infoSizeAt);
    const qint64 pixels = field<quint32>(start, pixelsAt);
    // Headers, bit masks and a colour table take a few hundred bytes; more before the pixels is
    // left to Qt's own decoder.
    if (pixels > largestHeader)
        return std::nullopt;
    std::optional<Stored> stored;
    if (infoSize == coreInfoSize)
        stored = readCore(start, pixels);
    else if (start.size() == headersSize && std::find(infoSizes.begin(), infoSizes.end(), infoSize) != infoSizes.end())
        stored = readWindows(start, infoSize, pixels);
    // An indexed bitmap without a colour is left to Qt's decoder as it stands.
    if (!stored || (stored->bits <= 8 && stored->colours == 0))
        return std::nullopt;

    Layout layout;
    layout.size = stored->size;
    layout.topDown = stored->topDown;
    layout.stride = (qint64(stored->size.width()) * stored->bits + 31) / 32 * 4;
    layout.pixelsAt = stored->pixels;
    const QByteArray before = device.peek(stored->pixels);
    device.seek(position);
    if (before.size() != qsizetype(stored->pixels))
        return std::nullopt;
    if (infoSize == coreInfoSize) {
        layout.header = windowsHeader(before, *stored);
    } else {
        // The file's own headers, with the count of the colours that lie before the pixels.
        layout.header = before;
        if (stored->bits <= 8)
            setField(layout.header, coloursUsedAt, stored->colours);
    }
    const qint64 rowBytes = std::max(layout.stride, qint64(layout.size.width()) * 4);
    layout.bandRows = int(std::clamp<qint64>(bandBytes / rowBytes, 1, layout.size.height()));
    return layout;
}

qint64 cost(const Layout& layout, QSize target)
{
    // The band as stored, decoded by Qt, and converted for the averaging when its format needs it.
    const qint64 rows = target == layout.size ? layout.size.height() : layout.bandRows;
    const qint64 band = rows * (layout.stride + 2 * qint64(layout.size.width()) * 4);
    const qint64 shrinking = target == layout.size ? 0 : AreaReduction::workingBytes(target);
    return layout.header.size() + band + shrinking;
}

namespace {

// Rows `first` to `first + rows` as a bitmap of their own, decoded.
QImage readBand(QIODevice& device, const Layout& layout, int first, int rows)
{
    const qint64 headerSize = layout.header.size();
    const qint64 bytes = rows * layout.stride;
    QByteArray band = layout.header;
    band.resize(headerSize + bytes);
    setField(band, fileSizeAt, quint32(std::min<qint64>(band.size(), std::numeric_limits<quint32>::max())));
    setField(band, heightAt, qint32(layout.topDown ? -rows : rows));
    setField(band, imageSizeAt, quint32(bytes));
    if (!device.seek(layout.pixelsAt + first * layout.stride) || device.read(band.data() + headerSize, bytes) != bytes)
        return QImage();
    QImage decoded = QImage::fromData(band, "BMP");
    if (decoded.size() != QSize(layout.size.width(), rows))
        return QImage();
    return decoded;
}

} // namespace

std::optional<QImage> read(QIODevice& device, const Layout& layout, QSize target, const std::stop_token& stop)
{
    const int height = layout.size.height();
    if (target == layout.size) {
        QImage whole = readBand(device, layout, 0, height);
        if (whole.isNull() || stop.stop_requested())
            return std::nullopt;
        return whole;
    }
    AreaReduction reduction(layout.size, target);
    for (int first = 0; first < height; first += layout.bandRows) {
        if (stop.stop_requested())
            return std::nullopt;
        const int rows = std::min(layout.bandRows, height - first);
        const QImage decoded = readBand(device, layout, first, rows);
        if (decoded.isNull())
            return std::nullopt;
        // Stored bottom-up, the band's first stored row is its lowest.
        const int top = layout.topDown ? first : height - first - rows;
        reduction.addRows(top, decoded);
    }
    QImage result = reduction.result();
    if (result.isNull())
        return std::nullopt;
    return result;
}

} // namespace BitmapBands
