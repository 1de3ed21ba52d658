// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPixmap>
#include <QString>

#include <array>

// How the program's own pictures are drawn, at any pixel density. The build draws them once at
// the densities of common screens into the program's resources (tools/render-artwork), so that
// a start draws nothing; the program draws them itself only at other densities. Sizes are in
// device-independent pixels; what each picture shows is said in Artwork.h.
namespace ArtworkDrawing {

// The sizes of the program icon, in pixels; each is drawn for its own size.
inline constexpr std::array programIconSizes{16, 32, 48, 64, 128, 256};
QPixmap programIcon(int size);

QPixmap banner(qreal devicePixelRatio);
QPixmap chip(qreal devicePixelRatio);
QPixmap greenLamp(qreal devicePixelRatio);
QPixmap redLamp(qreal devicePixelRatio);
QPixmap wordPicture(const QString& word, qreal devicePixelRatio);

} // namespace ArtworkDrawing
