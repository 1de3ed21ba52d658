// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSize>
#include <QtGlobal>

#include <optional>

class QIODevice;

// The pictures of an icon or cursor file. One file holds the same icon at several sizes and
// colour depths, in any order; the preview shows the one that fills its frame best.
namespace IconEntries {

struct Entry {
    int index = 0;     // in the directory, as Qt's icon reader counts them
    qint64 offset = 0; // where its data lies in the file
    qint64 length = 0;
    QSize size;
    int depth = 0;    // bits a pixel
    bool png = false; // a PNG file of its own, as large icons hold theirs
};

// The largest entry, and among those of one size the deepest colour, each as its decoder will
// show it: a PNG by its own header, a bitmap by the directory's size (the bitmap's own where
// that says 0, as for 256 pixels) and its info header's depth, since some writers leave the
// directory's depth at 0. nullopt when no entry can be read. The device is left at 0.
std::optional<Entry> best(QIODevice& device);

} // namespace IconEntries
