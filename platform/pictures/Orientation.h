// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

// How a picture stored one way is meant to be seen: a phone stores a portrait photo as the
// sensor saw it, on its side, and says in the EXIF orientation (1 to 8) how to turn it. Each
// decoding path asks for the stored picture at the size it will have once turned, and turns it
// last, so that the turning costs only the shrunk picture.
namespace Orientation {

using Transformations = QImageIOHandler::Transformations;

// The transformation of an EXIF or TIFF orientation value; none for a value outside 1 to 8.
Transformations ofExifValue(int value);

// The orientation tag of EXIF data, a TIFF structure ("II*\0" or "MM\0*", then its first
// directory) as JPEG's APP1 and PNG's eXIf hold it; none when it has none or is damaged.
Transformations ofExif(QByteArrayView tiff);

// Whether it turns the picture a quarter, so that its width becomes its height.
bool turnsAQuarter(Transformations transformations);

// The size asked of the stored picture for `shown` once turned.
QSize stored(QSize shown, Transformations transformations);

// The stored picture turned and mirrored the way it is meant to be seen.
QImage upright(const QImage& picture, Transformations transformations);

} // namespace Orientation
