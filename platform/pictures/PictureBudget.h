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
// On top of that, 8 bytes for each byte of the file: a picture decoded whole (an interlaced PNG,
// a GIF, a TIFF) takes 4 to 8 bytes a pixel where its file holds about one or less.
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
    qint64 blocks = 0;       // 8 x 8 blocks of every colour component
    qint64 dataStart = 0;    // where the first scan's data begins
    bool arithmetic = false; // coded arithmetically, not by Huffman codes
};
// Reads the markers up to the first scan; nullopt when they hold no frame. The device is left
// where it was.
std::optional<JpegFrame> readJpegFrame(QIODevice& device);
// What decoding it to `decoded` takes: the coefficients, the picture at the eighth of its size
// that libjpeg decodes to (the smallest not below `decoded`), and the result.
qint64 jpegCost(const JpegFrame& frame, QSize decoded);

// What a JPEG may take. Huffman coding gives each block's DC coefficient a code of at least one
// bit, in the first scan of its component, so a file that really holds its picture holds at least
// a bit for each block: a flat canvas, the least an encoder writes, comes to just that. Such a file
// may take up to the ceiling, which a camera's or an editor's picture of any mode (a 100-megapixel
// progressive 4:4:4 file keeps 600 MB of coefficients) stays within. A file that holds less claims
// more than it can be (a few hundred bytes that claim gigapixels), or is cut off: it has what
// its size allows. Arithmetic coding can spend less than a bit on a block, so its claim cannot be
// weighed: it too has what its size allows.
qint64 jpegAllowance(const JpegFrame& frame, qint64 fileSize);

} // namespace PictureBudget
