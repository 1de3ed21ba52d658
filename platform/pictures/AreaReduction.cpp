// SPDX-License-Identifier: GPL-3.0-or-later

#include "AreaReduction.h"

#include <QImageIOHandler>

#include <algorithm>

namespace {
// Averages blocks of source pixels into a smaller picture. Rows or bands go through addRow(),
// which adds them to running sums for each target pixel, and result() divides those sums once the
// rows are in. Rows may come in any order, but each must come exactly once, because the division
// assumes full blocks. shrunk() runs the whole sequence on a picture already in memory.
constexpr int channels = 4;
// A band converted for the averaging holds at most this much.
constexpr qint64 bandBytes = qint64(4) << 20;

// At least one row, so that the loop in shrunk() advances even when a single row is over the
// limit. A width of 1000 gives 4194304 / 4000 = 1048 rows, or the picture's height if that is
// less.
int bandRows(QSize source)
{
    return int(
        std::clamp<qint64>(bandBytes / (4 * qint64(std::max(1, source.width()))), 1, std::max(1, source.height())));
}

// Where target index `t` of `targetCount` starts in the source: blocks of floor or ceil of the ratio.
qint64 blockStart(qint64 t, qint64 sourceCount, qint64 targetCount)
{
    return t * sourceCount / targetCount;
}
} // namespace

AreaReduction::AreaReduction(QSize source, QSize target)
    : m_source(source)
    , m_target(target)
    , m_sums(std::size_t(std::max(0, target.width())) * std::max(0, target.height()) * channels, 0)
{
    // One entry more than there are columns: the last is the source width, which ends the last
    // block. From 5 columns to 2 the starts are 0, 2, 5.
    m_columnStart.reserve(std::size_t(std::max(0, target.width())) + 1);
    for (int t = 0; t <= target.width(); ++t)
        m_columnStart.push_back(int(blockStart(t, source.width(), target.width())));
}

qint64 AreaReduction::workingBytes(QSize target)
{
    // 36 bytes a target pixel: four sums of 8 bytes and 4 bytes of the result.
    return qint64(target.width()) * target.height() * (channels * qint64(sizeof(quint64)) + 4);
}

void AreaReduction::addRow(int y, const QRgb* pixels)
{
    if (y < 0 || y >= m_source.height() || m_target.isEmpty())
        return;
    // The last target row whose block starts at or before y.
    const qint64 row = ((qint64(y) + 1) * m_target.height() - 1) / m_source.height();
    // This inverts blockStart(): from 5 rows to 2 the blocks start at 0 and 2, and y = 1 gives 3 /
    // 5 = 0, y = 2 gives 5 / 5 = 1.
    quint64* sums = m_sums.data() + std::size_t(row) * m_target.width() * channels;
    for (int column = 0; column < m_target.width(); ++column, sums += channels) {
        quint64 alpha = 0, red = 0, green = 0, blue = 0;
        for (int x = m_columnStart[column]; x < m_columnStart[column + 1]; ++x) {
            const QRgb pixel = pixels[x];
            const uint a = qAlpha(pixel);
            alpha += a;
            red += quint64(qRed(pixel)) * a;
            green += quint64(qGreen(pixel)) * a;
            blue += quint64(qBlue(pixel)) * a;
        }
        // The sum reaches 255 a pixel only when every pixel of the block is opaque.
        if (alpha != quint64(255) * (m_columnStart[column + 1] - m_columnStart[column]))
            m_opaque = false;
        sums[0] += alpha;
        sums[1] += red;
        sums[2] += green;
        sums[3] += blue;
    }
}

void AreaReduction::addRows(int y, const QImage& band)
{
    // Premultiplied formats are converted too, since addRow() applies alpha itself.
    const bool direct = band.format() == QImage::Format_ARGB32 || band.format() == QImage::Format_RGB32;
    const QImage pixels = direct ? band : band.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < pixels.height(); ++row)
        addRow(y + row, reinterpret_cast<const QRgb*>(pixels.constScanLine(row)));
}

QImage AreaReduction::shrunk(const QImage& picture, QSize target)
{
    AreaReduction reduction(picture.size(), target);
    const int rows = bandRows(picture.size());
    for (int y = 0; y < picture.height(); y += rows)
        reduction.addRows(y, picture.copy(0, y, picture.width(), std::min(rows, picture.height() - y)));
    return reduction.result();
}

qint64 AreaReduction::shrinkingBytes(QSize source, QSize target)
{
    // The band copied, and converted.
    return 2 * 4 * qint64(bandRows(source)) * std::max(0, source.width()) + workingBytes(target);
}

QImage AreaReduction::result() const
{
    QImage image;
    if (!QImageIOHandler::allocateImage(m_target, m_opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32, &image))
        return QImage();
    const quint64* sums = m_sums.data();
    for (int row = 0; row < m_target.height(); ++row) {
        const qint64 rows = blockStart(row + 1, m_source.height(), m_target.height()) -
                            blockStart(row, m_source.height(), m_target.height());
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < m_target.width(); ++column, sums += channels) {
            const quint64 count = quint64(rows) * (m_columnStart[column + 1] - m_columnStart[column]);
            const quint64 alpha = sums[0];
            // The colour is the mean weighted by alpha, so that clear pixels lend it nothing.
            const auto mean = [alpha](quint64 weighted) { return alpha ? int((weighted + alpha / 2) / alpha) : 0; };
            // Colour is divided by the alpha sum, alpha by the pixel count, both rounded to
            // nearest. An opaque red pixel beside a clear one gives red 65152 / 255 = 255 and
            // alpha 256 / 2 = 128.
            out[column] = qRgba(mean(sums[1]), mean(sums[2]), mean(sums[3]), int((alpha + count / 2) / count));
        }
    }
    return image;
}
