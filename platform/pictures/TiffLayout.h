// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QIODevice;

// What Qt's TIFF reader cannot show right. It reads pictures of more than 8 bits a sample
// (16-bit RGB, floating point) a row at a time as though the samples of a pixel lay together;
// when the file keeps each colour in a plane of its own, it takes the first plane for the whole
// picture and shows noise. Such a file is no picture here, as one Qt cannot read at all.
namespace TiffLayout {

// Whether the file's first picture, the one Qt reads, is laid out the way Qt's reader takes it.
// A file whose directory cannot be read is left to the reader, which refuses it itself. The
// device is left at 0.
bool readsRight(QIODevice& device);

} // namespace TiffLayout
