// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArtworkDrawing.h"

#include "QuorVaneVersion.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Faces that are on every desktop we run on, widest coverage last.
const QStringList boldFamilies{QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                               QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")};

// Large text is laid out at this size and scaled, so that its size is exact and independent of
// the screen's dots per inch.
constexpr int layoutPixels = 100;

QFont outlineFont()
{
    QFont font;
    font.setFamilies(boldFamilies);
    font.setPixelSize(layoutPixels);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Hinted, for text a few pixels high drawn on the pixel grid.
QFont pixelFont(int pixels, int stretch = QFont::Unstretched)
{
    QFont font;
    font.setFamilies(boldFamilies);
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setStretch(stretch);
    return font;
}

// The outline of a text at layoutPixels, baseline at y = 0.
QPainterPath textPath(const QString& text)
{
    QPainterPath path;
    path.addText(0, 0, outlineFont(), text);
    return path;
}

QPainterPath scaled(const QPainterPath& path, qreal factor, QPointF offset)
{
    return QTransform::fromTranslate(offset.x(), offset.y()).scale(factor, factor).map(path);
}

qreal validRatio(qreal devicePixelRatio)
{
    return devicePixelRatio > 0 ? devicePixelRatio : 1.0;
}

QSize deviceSize(QSize logical, qreal devicePixelRatio)
{
    return (QSizeF(logical) * devicePixelRatio).toSize();
}

// A transparent pixmap; a painter on it works in device-independent pixels, since the pixmap's
// ratio scales it to device pixels.
QPixmap blank(QSize logical, qreal devicePixelRatio)
{
    const qreal dpr = validRatio(devicePixelRatio);
    QPixmap pixmap(deviceSize(logical, dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

// --- program icon ---------------------------------------------------------------------------

void drawDiamond(QPainter& painter, qreal size, qreal inset, qreal outline)
{
    const qreal mid = size / 2;
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, QColor(255, 245, 120));
    fill.setColorAt(0.5, QColor(255, 214, 0));
    fill.setColorAt(1, QColor(214, 150, 0));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(140, 96, 0), outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolygon(polygon({{mid, inset}, {size - inset, mid}, {mid, size - inset}, {inset, mid}}));
}

void drawBar(QPainter& painter, const QRectF& bar, qreal outline)
{
    QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
    fill.setColorAt(0, QColor(240, 60, 50));
    fill.setColorAt(1, QColor(180, 0, 0));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(110, 0, 0), outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(bar);
}

// Drawn on the pixel grid: at this size a scaled drawing would blur the I-beam.
QPixmap smallIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    prepare(painter);
    drawDiamond(painter, 16, 0.5, 1);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawBar(painter, QRectF(1, 4, 13, 7), 1); // covers pixels 1..14 by 4..11
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(6, 5, 4, 1);  // top serif
    painter.drawRect(7, 6, 2, 4);  // stem
    painter.drawRect(6, 10, 4, 1); // bottom serif
    return pixmap;
}

// Designed on a 32-unit grid and scaled, so every larger size keeps the same shapes; the bar, the
// letters and the cursor sit on whole pixels so that they stay crisp at 32.
QPixmap largeIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    prepare(painter);
    const qreal unit = size / 32.0;
    painter.save();
    painter.scale(unit, unit);
    drawDiamond(painter, 32, 0.5, 1);
    painter.restore();

    const int line = std::max(1, qRound(unit));
    const int barLeft = qRound(1.5 * unit);
    const int barTop = qRound(9.5 * unit);
    const int barBottom = qRound(22.5 * unit);
    const qreal halfLine = line / 2.0;
    drawBar(painter,
            QRectF(barLeft, barTop, size - 2 * barLeft, barBottom - barTop)
                .adjusted(halfLine, halfLine, -halfLine, -halfLine),
            line);

    const QString letters = QStringLiteral("abc");
    const QFont font = pixelFont(qRound(12 * unit));
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(letters);
    const int gap = qRound(1.5 * unit);
    const int cursorWidth = std::max(1, qRound(1.5 * unit));
    const int left = qRound((size - (ink.width() + gap + cursorWidth)) / 2);
    const int baseline = qRound(20 * unit);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(left - ink.left(), baseline), letters);
    const int cursorTop = qRound(11 * unit);
    painter.fillRect(QRect(qRound(left + ink.width()) + gap, cursorTop, cursorWidth, qRound(21 * unit) - cursorTop),
                     Qt::white);
    return pixmap;
}

// --- chip ---------------------------------------------------------------------------------------

// One leg: from its root on the body it sticks out along `out`, then bends down.
QPolygonF leg(QPointF root, QPointF along, QPointF out, qreal width, qreal drop)
{
    const QPointF half = along * (width / 2);
    const QPointF tip = root + out;
    const QPointF down(0, drop);
    return polygon({root - half, tip - half, tip - half + down, tip + half + down, tip + half, root + half});
}

void drawLegs(QPainter& painter, QPointF from, QPointF to, QPointF out, qreal drop)
{
    const QPointF edge = to - from;
    const QPointF along = edge / std::hypot(edge.x(), edge.y());
    QLinearGradient metal(0, 0, 32, 32);
    metal.setColorAt(0, QColor(235, 235, 240));
    metal.setColorAt(1, QColor(150, 150, 160));
    painter.setBrush(metal);
    painter.setPen(QPen(QColor(70, 70, 80), 0.6));
    constexpr int legs = 4;
    for (int i = 0; i < legs; ++i)
        painter.drawPolygon(leg(from + edge * ((i + 0.5) / legs), along, out, 2.0, drop));
}

// --- lamps --------------------------------------------------------------------------------------

QPixmap lamp(qreal devicePixelRatio, const QColor& light, const QColor& body, const QColor& shade)
{
    QPixmap pixmap = blank(QSize(32, 32), devicePixelRatio);
    QPainter painter(&pixmap);
    prepare(painter);
    const QPointF centre(16, 16);
    constexpr qreal radius = 13.5;
    QRadialGradient ball(centre, radius, QPointF(11.5, 10.5)); // lit from the upper left
    ball.setColorAt(0, light);
    ball.setColorAt(0.55, body);
    ball.setColorAt(1, shade);
    painter.setBrush(ball);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawEllipse(centre, radius, radius);
    return pixmap;
}

} // namespace

namespace ArtworkDrawing {

QPixmap programIcon(int size)
{
    return size == 16 ? smallIcon() : largeIcon(size);
}

QPixmap banner(qreal devicePixelRatio)
{
    constexpr int width = 57;
    constexpr int height = 524;
    QPixmap pixmap = blank(QSize(width, height), devicePixelRatio);
    QPainter painter(&pixmap);
    prepare(painter);

    QLinearGradient purple(0, 0, width, 0);
    purple.setColorAt(0, QColor(104, 36, 140));
    purple.setColorAt(1, QColor(70, 20, 104));
    painter.fillRect(QRectF(0, 0, width, height), purple);

    // The peach band near the lower end; the side panel shows the picture down to about 451.
    const QRectF band(0, 404, width, 26);
    QLinearGradient peach(band.topLeft(), band.bottomLeft());
    peach.setColorAt(0, QColor(255, 226, 196));
    peach.setColorAt(0.5, QColor(255, 240, 222));
    peach.setColorAt(1, QColor(250, 208, 170));
    painter.fillRect(band, peach);

    // The name and version read bottom to top, letter tops to the left. The panel cuts off the
    // right edge (it shows about 51 px), so the letters, the tail of the Q too, keep left of it.
    const QFontMetricsF metrics(outlineFont());
    const qreal factor = 33.0 / metrics.capHeight(); // capitals 33 px across
    const qreal gap = 16;
    const QPainterPath name = textPath(QStringLiteral("QuorVane"));
    const QPainterPath version = textPath(QStringLiteral(QUORVANE_VERSION));
    const qreal nameLength = name.boundingRect().right() * factor;
    const QPainterPath text = scaled(name, factor, {0, 0}) + scaled(version, factor, {nameLength + gap, 0});

    painter.translate(41, band.top() - 12); // baseline 41 px from the left edge
    painter.rotate(-90);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(40, 0, 50, 160), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(text.translated(1.5, 1.5)); // soft shadow behind the outline
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(text);
    QLinearGradient red(0, -33, 0, 0);
    red.setColorAt(0, QColor(255, 70, 60));
    red.setColorAt(1, QColor(200, 0, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawPath(text);
    return pixmap;
}

QPixmap chip(qreal devicePixelRatio)
{
    QPixmap pixmap = blank(QSize(32, 32), devicePixelRatio);
    QPainter painter(&pixmap);
    prepare(painter);

    // The top face is a parallelogram: the long edges rise to the right, the short ones fall to
    // it. Seen from the front left, the front long side and the left end show their thickness.
    const QPointF backLeft(3, 13), backRight(21, 5), frontRight(28, 13), frontLeft(10, 21);
    const QPointF thickness(0, 3.5);
    const QPointF across = frontLeft - backLeft;
    const QPointF outward = across / std::hypot(across.x(), across.y());

    // Back legs first: the body hides their roots.
    drawLegs(painter, backLeft + thickness / 2, backRight + thickness / 2, -outward * 3.0, 2.5);

    painter.setPen(QPen(QColor(30, 30, 34), 0.8, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.setBrush(QColor(72, 72, 78));
    painter.drawPolygon(polygon({frontLeft, frontRight, frontRight + thickness, frontLeft + thickness}));
    painter.setBrush(QColor(100, 100, 108));
    painter.drawPolygon(polygon({backLeft, frontLeft, frontLeft + thickness, backLeft + thickness}));

    QLinearGradient top(backLeft, frontRight);
    top.setColorAt(0, QColor(176, 176, 184));
    top.setColorAt(1, QColor(124, 124, 132));
    painter.setBrush(top);
    painter.drawPolygon(polygon({backLeft, backRight, frontRight, frontLeft}));

    // Pin-one mark near the left end.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(64, 64, 70));
    painter.drawEllipse(backLeft + (backRight - backLeft) * 0.14 + across * 0.5, 1.3, 1.0);

    drawLegs(painter, frontLeft + thickness / 2, frontRight + thickness / 2, outward * 1.6, 3.0);
    return pixmap;
}

QPixmap greenLamp(qreal devicePixelRatio)
{
    return lamp(devicePixelRatio, QColor(220, 255, 220), QColor(20, 200, 40), QColor(0, 80, 10));
}

QPixmap redLamp(qreal devicePixelRatio)
{
    return lamp(devicePixelRatio, QColor(255, 220, 215), QColor(220, 20, 20), QColor(100, 0, 0));
}

QPixmap wordPicture(const QString& word, qreal devicePixelRatio)
{
    // Drawn in device pixels with hinted text: outlines scaled down to a few pixels blur.
    const qreal dpr = validRatio(devicePixelRatio);
    const QSize device = deviceSize(QSize(48, 48), dpr);
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // The smaller buttons show only the middle 21 rows: capitals at most 8.5 px high keep the
    // word, descenders included, well inside them, and give the four words of the program one
    // size. A long word is first set a little narrower, then smaller, to fit across.
    const qreal maxCapHeight = 8.5 * dpr;
    const qreal maxWidth = 46 * dpr;
    QFont font;
    bool fits = false;
    for (int pixels = std::max(1, qCeil(maxCapHeight / 0.6)); pixels >= 1 && !fits; --pixels) {
        for (const int stretch : {100, 94, 88}) {
            font = pixelFont(pixels, stretch);
            const QFontMetricsF metrics(font);
            fits = metrics.capHeight() <= maxCapHeight && metrics.tightBoundingRect(word).width() <= maxWidth;
            if (fits)
                break;
        }
    }

    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(word);
    if (!ink.isEmpty()) {
        // The capitals centred on the middle row, the word centred across.
        const qreal left = std::round((device.width() - ink.width()) / 2 - ink.left());
        const qreal baseline = std::round((device.height() + metrics.capHeight()) / 2);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(128, 0, 0));
        painter.drawText(QPointF(left, baseline), word);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace ArtworkDrawing
