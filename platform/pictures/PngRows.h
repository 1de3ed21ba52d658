// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QSize>

#include <optional>
#include <stop_token>

class QIODevice;

// PNG through libpng, a row at a time, shrunk as the rows come: a picture of any size needs the
// result and one row only. Qt's own PNG reader leaves libpng's error handler unset, and libpng
// then writes every error ("libpng error: Read Error") to stderr; here errors and warnings end
// the decode or pass without a word. Interlaced pictures, whose rows come in seven passes, are
// decoded whole and then shrunk. An orientation in an eXIf chunk is applied, as Qt's own reader
// does not.
namespace PngRows {

// The picture shrunk to `frame` (no larger than the picture), or nullopt when it is no PNG, is
// damaged, a stop was asked or it would take more than `allowance` bytes.
std::optional<QImage> read(QIODevice& device, QSize frame, qint64 allowance, const std::stop_token& stop);

} // namespace PngRows
