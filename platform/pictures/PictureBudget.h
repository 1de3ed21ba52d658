// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSize>
#include <QtGlobal>

#include <optional>

class QIODevice;

// How much memory decoding a picture may take, and what a decoder will take, known from the
// file's header before anything is decoded. The allowance grows with what the file itself holds:
// a file that is mostly pixels (an uncompressed bitmap) may take about its size, a few hundred
// bytes that claim a huge picture may not take gigabytes.
namespace PictureBudget {

// Any picture may take what Qt lets one decoded image take anyway (its allocation limit), so a
// small file can still be an ordinary photo.
inline constexpr qint64 base = qint64(128) << 20;
// On top of that, 8 bytes for each byte of the file. A progressive JPEG keeps 2 bytes for every
// pixel of each colour component while it decodes: 3 to 6 bytes a pixel where a photo's file
// holds about 0.3 to 1. A camera's 24-megapixel progressive JPEG of 8 MB takes 72 MB at the usual
// 4:2:0 sampling and 144 MB at 4:4:4, within the 192 MiB it is allowed.
inline constexpr qint64 perFileByte = 8;
// Whatever the file, no more: the preview shows a few hundred pixels each way.
inline constexpr qint64 ceiling = qint64(1) << 30;

qint64 allowance(qint64 fileSize);

// Bytes of a picture of `size` at 4 bytes a pixel (or `bytesPerPixel`), without overflow.
qint64 imageBytes(QSize size, qint64 bytesPerPixel = 4);

// The size a decoder is asked for: the frame's, but never larger than the picture in either
// direction (the frame stretches a small picture itself); the picture's own without a frame.
QSize decodedSize(QSize picture, QSize frame);

// What a JPEG's header tells of its decoding: the frame's size and the coefficient memory that
// libjpeg keeps for the whole picture, whatever size it is decoded at, when the data comes in
// more than one scan (progressive, or sequential with the colours apart); 0 for one scan.
struct JpegFrame {
    QSize size;
    qint64 coefficientBytes = 0;
};
// Reads the markers up to the first scan; nullopt when they hold no frame. The device is left
// where it was.
std::optional<JpegFrame> readJpegFrame(QIODevice& device);
// What decoding it to `decoded` takes: the coefficients, the picture at the eighth of its size
// that libjpeg decodes to (the smallest not below `decoded`), and the result.
qint64 jpegCost(const JpegFrame& frame, QSize decoded);

} // namespace PictureBudget
