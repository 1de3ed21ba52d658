// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Files an attacker could drop into a folder of pictures.
namespace HostilePictures {

// An SVG document of one embedded picture, read from `href`: the file itself, a file elsewhere.
inline QByteArray svgReferringTo(const QString& href)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" "
           "height=\"64\"><image x=\"0\" y=\"0\" width=\"64\" height=\"64\" xlink:href=\"" +
           href.toUtf8() + "\"/></svg>";
}

// An SVG document that takes seconds to draw: thousands of large, half transparent circles.
inline QByteArray slowSvg()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
    for (int i = 0; i < 3000; ++i) {
        svg += "<circle cx=\"" + QByteArray::number(i * 37 % 1000) + "\" cy=\"" + QByteArray::number(i * 53 % 1000) +
               "\" r=\"" + QByteArray::number(200 + i % 300) + "\" fill=\"#" +
               QByteArray::number(0x100000 + i * 2711 % 0xefffff, 16) + "\" fill-opacity=\"0.5\"/>\n";
    }
    return svg + "</svg>\n";
}

// A JPEG whose header claims another size than its data holds; empty when `jpeg` has no frame.
inline QByteArray withClaimedSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype i = 0; i + 8 < jpeg.size(); ++i) {
        const uchar marker = uchar(jpeg.at(i + 1));
        if (uchar(jpeg.at(i)) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            // Marker, length (2), precision (1), height (2), width (2).
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    return QByteArray();
}

} // namespace HostilePictures
