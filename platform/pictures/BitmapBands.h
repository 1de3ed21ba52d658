// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>
#include <stop_token>

class QIODevice;

// Uncompressed bitmaps, read and shrunk a band of rows at a time: a bitmap cannot be decoded at a
// reduced size as a JPEG can, and one of 7000 x 7000 pixels is 196 MB decoded whole, past what
// Qt lets one image take. Each band is handed to Qt's own bitmap decoder as a bitmap of its own,
// the file's header with the band's height, so every pixel format Qt reads is read the same way.
// The header is handed over in the form Qt reads right: the pixels start where the file's header
// says, whatever the size of its colour table. Qt reads a full table (256 colours for 8 bits)
// from an OS/2 bitmap, whose header gives no count, and a table as long as a Windows header
// claims, on into the pixels when the file's table is shorter: the picture would start late and
// wrap round. Here the table holds the colours that lie before the pixels, in Windows' form.
namespace BitmapBands {

// What is needed to cut an uncompressed bitmap into bands.
struct Layout {
    QSize size;
    bool topDown = false; // rows stored from the top (a negative height in the header)
    qint64 stride = 0;    // bytes of one stored row
    QByteArray header;    // what Qt is given before the pixels: headers, masks, colour table
    qint64 pixelsAt = 0;  // where the pixels start in the file
    int bandRows = 1;
};

// The layout of a bitmap whose pixels are stored as they are (no run-length coding), or nullopt
// for any other (Qt decodes those whole). The device is left where it was.
std::optional<Layout> readLayout(QIODevice& device);

// What reading it to `target` takes at most: one band as stored and decoded, and the result;
// at its own size, the whole picture as stored and decoded.
qint64 cost(const Layout& layout, QSize target);

// The picture shrunk to `target`, or whole at its own size; nullopt when a band is missing or
// damaged, or a stop was asked.
std::optional<QImage> read(QIODevice& device, const Layout& layout, QSize target, const std::stop_token& stop);

} // namespace BitmapBands
