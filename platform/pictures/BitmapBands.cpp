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
// Headers, bit masks and a colour table take a few hundred bytes; more before the pixels is
// left to Qt's own decoder.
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
constexpr int headersSize = 54;

constexpr quint32 uncompressed = 0;
constexpr quint32 bitFields = 3;
// The info headers Qt reads with a 32-bit width and height (the 12-byte OS/2 form has 16 bits).
constexpr auto infoSizes = std::to_array<quint32>({40, 52, 56, 64, 108, 124});
constexpr auto bitCounts = std::to_array<quint16>({1, 4, 8, 16, 24, 32});
constexpr quint32 v4InfoSize = 108; // from here on the bit masks are part of the info header

template<class T> T field(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<T>(bytes.constData() + at);
}

} // namespace

namespace BitmapBands {

std::optional<Layout> readLayout(QIODevice& device)
{
    const qint64 position = device.pos();
    const QByteArray start = device.peek(headersSize);
    if (start.size() != headersSize || !start.startsWith("BM"))
        return std::nullopt;
    const auto infoSize = field<quint32>(start, infoSizeAt);
    const auto width = field<qint32>(start, widthAt);
    const auto height = field<qint32>(start, heightAt);
    const auto bits = field<quint16>(start, bitsAt);
    const auto compression = field<quint32>(start, compressionAt);
    const auto pixels = field<quint32>(start, pixelsAt);
    if (std::find(infoSizes.begin(), infoSizes.end(), infoSize) == infoSizes.end() ||
        std::find(bitCounts.begin(), bitCounts.end(), bits) == bitCounts.end() || field<quint16>(start, planesAt) != 1)
        return std::nullopt;
    if (!(compression == uncompressed || (compression == bitFields && (bits == 16 || bits == 32))))
        return std::nullopt;
    // Each band is read as a bitmap of its own: whatever the decoder reads before the pixels
    // (the masks after an older header, the colour table) must lie before them, the same in
    // every band. A damaged header that says otherwise is left to the decoder as it stands.
    const quint32 colours =
        bits <= 8 ? (field<quint32>(start, coloursUsedAt) ? field<quint32>(start, coloursUsedAt) : 1u << bits) : 0;
    const qint64 masks = compression == bitFields && infoSize < v4InfoSize ? 12 : 0;
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min() || colours > 256 ||
        pixels < 14 + infoSize + masks + 4 * qint64(colours) || pixels > largestHeader)
        return std::nullopt;

    Layout layout;
    layout.size = QSize(width, std::abs(height));
    layout.topDown = height < 0;
    layout.stride = (qint64(width) * bits + 31) / 32 * 4;
    layout.header = device.peek(pixels);
    device.seek(position);
    if (layout.header.size() != qsizetype(pixels))
        return std::nullopt;
    const qint64 rowBytes = std::max(layout.stride, qint64(width) * 4);
    layout.bandRows = int(std::clamp<qint64>(bandBytes / rowBytes, 1, layout.size.height()));
    return layout;
}

qint64 cost(const Layout& layout, QSize target)
{
    // The band as stored, decoded by Qt, and converted for the averaging when its format needs it.
    const qint64 band = layout.bandRows * (layout.stride + 2 * qint64(layout.size.width()) * 4);
    return layout.header.size() + band + AreaReduction::workingBytes(target);
}

std::optional<QImage> read(QIODevice& device, const Layout& layout, QSize target, const std::stop_token& stop)
{
    AreaReduction reduction(layout.size, target);
    const int height = layout.size.height();
    const qint64 headerSize = layout.header.size();
    QByteArray band = layout.header;
    for (int first = 0; first < height; first += layout.bandRows) {
        if (stop.stop_requested())
            return std::nullopt;
        const int rows = std::min(layout.bandRows, height - first);
        const qint64 bytes = rows * layout.stride;
        band.resize(headerSize + bytes);
        qToLittleEndian(quint32(std::min<qint64>(band.size(), std::numeric_limits<quint32>::max())),
                        band.data() + fileSizeAt);
        qToLittleEndian(qint32(layout.topDown ? -rows : rows), band.data() + heightAt);
        qToLittleEndian(quint32(bytes), band.data() + imageSizeAt);
        if (!device.seek(headerSize + first * layout.stride) || device.read(band.data() + headerSize, bytes) != bytes)
            return std::nullopt;
        const QImage decoded = QImage::fromData(band, "BMP");
        if (decoded.size() != QSize(layout.size.width(), rows))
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
