// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// Shrinks a picture by averaging: each pixel of the result is the mean of the block of pixels it
// stands for (blocks differ by at most one row or column). The rows come one at a time, in any
// order, so that only the result and the rows at hand need be held, however large the picture.
class AreaReduction {
public:
    // `target` is no larger than `source` in either direction.
    AreaReduction(QSize source, QSize target);

    // Row `y` of the picture: source-width pixels of ARGB32, not premultiplied.
    void addRow(int y, const QRgb* pixels);
    // Rows `y` onwards: a band of the picture's width, in any format.
    void addRows(int y, const QImage& band);

    // A whole picture of any format shrunk to `target`, a band at a time so that only a band is
    // ever converted: Qt's own scaling of a one-bit or indexed picture picks pixels instead of
    // averaging them, and a fax page shrunk so turns to stripes.
    static QImage shrunk(const QImage& picture, QSize target);
    // What shrinking a picture of `source` takes besides the picture itself.
    static qint64 shrinkingBytes(QSize source, QSize target);

    // The shrunk picture, ARGB32 or RGB32 when every pixel was opaque; null when Qt's limit for
    // decoded images does not allow it.
    QImage result() const;

    // What it holds while it works, in bytes, for the budget: the sums and the result.
    static qint64 workingBytes(QSize target);

private:
    QSize m_source;
    QSize m_target;
    std::vector<int> m_columnStart; // first source column of each target column, and the width
    std::vector<quint64> m_sums;    // per target pixel: alpha, and red, green, blue weighted by alpha
    bool m_opaque = true;
};
