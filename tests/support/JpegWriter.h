// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>

// JPEG files made the way cameras and editors make them, through libjpeg itself: Qt's writer
// knows only 4:2:0 sampling and Huffman codes.
struct JpegMode {
    int quality = 92;
    bool progressive = true;
    bool fullColour = true;  // 4:4:4; else 4:2:0
    bool arithmetic = false; // arithmetic coding instead of Huffman codes
};

// A picture of `size` whose row `y` `row` fills with width x 3 bytes of RGB, so that a picture of
// any size is made without holding it; empty when libjpeg fails.
QByteArray jpegOf(QSize size, const JpegMode& mode, const std::function<void(int y, uchar* rgb)>& row);
QByteArray jpegOf(const QImage& picture, const JpegMode& mode);
