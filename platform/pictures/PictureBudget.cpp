// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureBudget.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace PictureBudget {

qint64 allowance(qint64 fileSize)
{
    return std::min(ceiling, base + perFileByte * std::clamp<qint64>(fileSize, 0, ceiling));
}

qint64 imageBytes(QSize size, qint64 bytesPerPixel)
{
    return qint64(std::max(0, size.width())) * std::max(0, size.height()) * bytesPerPixel;
}

QSize decodedSize(QSize picture, QSize frame)
{
    if (!picture.isValid() || frame.isEmpty())
        return picture;
    return picture.boundedTo(frame);
}

namespace {

struct Component {
    int horizontal;
    int vertical;
};

qint64 roundUp(qint64 value, qint64 multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Blocks of a component across and down, as libjpeg counts them.
std::pair<qint64, qint64> componentBlocks(QSize size, const Component& c, int maxHorizontal, int maxVertical)
{
    const qint64 columns = roundUp(qint64(size.width()) * c.horizontal, 8 * maxHorizontal) / (8 * maxHorizontal);
    const qint64 rows = roundUp(qint64(size.height()) * c.vertical, 8 * maxVertical) / (8 * maxVertical);
    return {columns, rows};
}

// libjpeg's whole-picture coefficient buffer: for each component its 8 x 8 blocks, rounded up to
// whole groups of its sampling, 64 coefficients of 2 bytes each; and the blocks themselves, as a
// scan of that component alone codes them.
std::pair<qint64, qint64> coefficientBytesAndBlocks(QSize size, const std::vector<Component>& components)
{
    int maxHorizontal = 1;
    int maxVertical = 1;
    for (const Component& c : components) {
        maxHorizontal = std::max(maxHorizontal, c.horizontal);
        maxVertical = std::max(maxVertical, c.vertical);
    }
    qint64 bytes = 0;
    qint64 blocks = 0;
    for (const Component& c : components) {
        const auto [columns, rows] = componentBlocks(size, c, maxHorizontal, maxVertical);
        bytes += roundUp(columns, c.horizontal) * roundUp(rows, c.vertical) * 64 * 2;
        blocks += columns * rows;
    }
    return {bytes, blocks};
}

bool isFrameMarker(uchar marker)
{
    // SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressive(uchar marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

bool isArithmetic(uchar marker)
{
    return marker >= 0xC9; // SOF9 to SOF15
}

std::optional<JpegFrame> scanMarkers(QIODevice& device)
{
    uchar start[2];
    if (device.read(reinterpret_cast<char*>(start), 2) != 2 || start[0] != 0xFF || start[1] != 0xD8)
        return std::nullopt;
    std::optional<JpegFrame> frame;
    std::vector<Component> components;
    bool progressive = false;
    bool arithmetic = false;
    for (;;) {
        // Stray bytes before a marker are skipped, as libjpeg skips them.
        char byte = 0;
        do {
            if (!device.getChar(&byte))
                return std::nullopt;
        } while (uchar(byte) != 0xFF);
        uchar marker = 0xFF;
        while (marker == 0xFF) { // fill bytes
            if (!device.getChar(&byte))
                return std::nullopt;
            marker = uchar(byte);
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length follows
        uchar lengthBytes[2];
        if (device.read(reinterpret_cast<char*>(lengthBytes), 2) != 2)
            return std::nullopt;
        const int length = qFromBigEndian<quint16>(lengthBytes);
        if (length < 2)
            return std::nullopt;
        const QByteArray segment = device.read(length - 2);
        if (segment.size() != length - 2)
            return std::nullopt;
        const auto at = [&segment](int i) { return uchar(segment.at(i)); };
        if (isFrameMarker(marker)) {
            if (segment.size() < 6)
                return std::nullopt;
            const int count = at(5);
            if (segment.size() < 6 + 3 * count || count == 0)
                return std::nullopt;
            components.clear();
            for (int i = 0; i < count; ++i) {
                const uchar sampling = at(6 + 3 * i + 1);
                components.push_back({std::max(1, sampling >> 4), std::max(1, sampling & 0x0F)});
            }
            frame = JpegFrame{QSize(at(3) << 8 | at(4), at(1) << 8 | at(2))};
            progressive = isProgressive(marker);
            arithmetic = isArithmetic(marker);
        } else if (marker == 0xDA) { // the first scan: the header is over
            if (!frame || segment.isEmpty())
                return std::nullopt;
            const auto [bytes, blocks] = coefficientBytesAndBlocks(frame->size, components);
            // One scan of every component decodes as it goes; any other shape is buffered whole.
            if (progressive || at(0) < int(components.size()))
                frame->coefficientBytes = bytes;
            frame->blocks = blocks;
            frame->dataStart = device.pos();
            frame->arithmetic = arithmetic;
            return frame;
        } else if (marker == 0xD9) {
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<JpegFrame> readJpegFrame(QIODevice& device)
{
    const qint64 position = device.pos();
    std::optional<JpegFrame> frame = scanMarkers(device);
    device.seek(position);
    return frame;
}

qint64 jpegCost(const JpegFrame& frame, QSize decoded)
{
    // libjpeg decodes at n/8 of the size, n from 1 to 8, the smallest that is not below `decoded`;
    // Qt then scales that to `decoded`.
    const QSize full = frame.size;
    int eighths = 8;
    if (decoded.isValid() && full.width() > 0 && full.height() > 0) {
        while (eighths > 1 && qint64(full.width()) * (eighths - 1) >= qint64(decoded.width()) * 8 &&
               qint64(full.height()) * (eighths - 1) >= qint64(decoded.height()) * 8)
            --eighths;
    }
    const QSize scaled((qint64(full.width()) * eighths + 7) / 8, (qint64(full.height()) * eighths + 7) / 8);
    return frame.coefficientBytes + imageBytes(scaled) + imageBytes(decoded);
}

qint64 jpegAllowance(const JpegFrame& frame, qint64 fileSize)
{
    const qint64 codedBits = 8 * std::clamp<qint64>(fileSize - frame.dataStart, 0, ceiling);
    if (!frame.arithmetic && codedBits >= frame.blocks)
        return ceiling;
    return allowance(fileSize);
}

} // namespace PictureBudget
