// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// The pictures the build draws ahead, in the files of the program's resources: for each density
// one file of pictures, and the program icon in two (the sizes a window shows first, and the
// rest). A start at a density other than 1 draws its text unhinted, so the icon's letters differ. Each holds
// its pictures as premultiplied ARGB pixels, so that taking one is a copy, not a decoding: an
// image reader would also load every image plugin installed.
namespace ArtworkPack {

struct Picture {
    QString name;
    QImage image; // its own device pixel ratio set
};

// "pictures@1.5x.qva": every picture of the windows drawn at that ratio.
QString picturesFile(qreal devicePixelRatio);
// The program icon's sizes that a window shows at first, and the others.
QString firstIconsFile(qreal devicePixelRatio);
QString moreIconsFile(qreal devicePixelRatio);
// How many of ArtworkDrawing::programIconSizes, smallest first, the first file holds.
inline constexpr std::size_t firstIconSizes = 2;

QByteArray write(const std::vector<Picture>& pictures);
// The pictures of a file as write() made it; nothing when it is not one. The images use `data`'s
// bytes, which must outlive them.
std::optional<std::vector<Picture>> read(const QByteArray& data);

} // namespace ArtworkPack
