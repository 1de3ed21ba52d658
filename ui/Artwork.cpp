#include "Artwork.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>
#include <QTransform>

#include <algorithm>

namespace {

// Faces that are on every desktop we run on, widest coverage last.
const QStringList boldFamilies{QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                               QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")};

// Text is laid out at this size and scaled, so that sizes are exact and independent of the
// screen's dots per inch.
constexpr int layoutPixels = 100;

QFont boldFont()
{
    QFont font;
    font.setFamilies(boldFamilies);
    font.setPixelSize(layoutPixels);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The outline of a text at layoutPixels, baseline at y = 0.
QPainterPath textPath(const QString& text)
{
    QPainterPath path;
    path.addText(0, 0, boldFont(), text);
    return path;
}

QPainterPath scaled(const QPainterPath& path, qreal factor, QPointF offset)
{
    return QTransform::fromTranslate(offset.x(), offset.y()).scale(factor, factor).map(path);
}

QPixmap blank(QSize logical, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QPixmap pixmap((QSizeF(logical) * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A painter in device-independent pixels: the pixmap's ratio scales it to device pixels.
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

// Designed on a 32-unit grid and scaled, so every larger size keeps the same shapes.
QPixmap largeIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    prepare(painter);
    painter.scale(size / 32.0, size / 32.0);
    drawDiamond(painter, 32, 0.5, 1);
    const QRectF bar(1.5, 9.5, 29, 13);
    drawBar(painter, bar, 1);

    const QPainterPath letters = textPath(QStringLiteral("abc"));
    const QFontMetricsF metrics(boldFont());
    const qreal factor = 9.0 / metrics.ascent() * 1.0; // ascenders about 9 units high
    const QRectF box = letters.boundingRect();
    const qreal baseline = 19.5;
    const QPointF origin(4.0 - box.left() * factor, baseline);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(scaled(letters, factor, origin));

    // The text cursor just after the letters.
    const qreal cursorX = origin.x() + box.right() * factor + 2.2;
    painter.drawRect(QRectF(cursorX, 11.5, 1.4, 9));
    return pixmap;
}

// --- chip ---------------------------------------------------------------------------------------

// One leg: from its root on the body's edge it sticks out along `out`, then bends down.
QPolygonF leg(QPointF root, QPointF along, QPointF out, qreal width, qreal drop)
{
    const QPointF half = along * (width / 2);
    const QPointF tip = root + out;
    return polygon({root - half, tip - half, tip - half + QPointF(0, drop), tip + half + QPointF(0, drop),
                    tip + half, root + half});
}

void drawLegs(QPainter& painter, QPointF from, QPointF to, QPointF out, qreal drop)
{
    const QPointF edge = to - from;
    const qreal length = std::hypot(edge.x(), edge.y());
    const QPointF along = edge / length;
    QLinearGradient metal(0, 0, 32, 32);
    metal.setColorAt(0, QColor(235, 235, 240));
    metal.setColorAt(1, QColor(150, 150, 160));
    painter.setBrush(metal);
    painter.setPen(QPen(QColor(70, 70, 80), 0.6));
    constexpr int legs = 4;
    for (int i = 0; i < legs; ++i) {
        const qreal t = (i + 0.5) / legs;
        painter.drawPolygon(leg(from + edge * t, along, out, 2.0, drop));
    }
}

} // namespace

namespace Artwork {

QIcon programIcon()
{
    QIcon icon;
    icon.addPixmap(smallIcon());
    for (const int size : {32, 48, 64, 128, 256})
        icon.addPixmap(largeIcon(size));
    return icon;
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
    // right edge (it shows about 51 px), so the letters keep to the left of it.
    const QFontMetricsF metrics(boldFont());
    const qreal factor = 34.0 / metrics.capHeight(); // capitals 34 px across
    const qreal gap = 16;
    QPainterPath name = textPath(QStringLiteral("QuorVane"));
    QPainterPath version = textPath(QStringLiteral("1.7"));
    const qreal nameLength = name.boundingRect().right() * factor;
    const QPainterPath text =
        scaled(name, factor, {0, 0}) + scaled(version, factor, {nameLength + gap, 0});

    painter.translate(43, band.top() - 12); // baseline 43 px from the left edge
    painter.rotate(-90);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(40, 0, 50, 160), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(text.translated(1.5, 1.5)); // soft shadow behind the outline
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(text);
    QLinearGradient red(0, -34, 0, 0);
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

    // The top face is a parallelogram: long edges rise to the right, short edges fall to it.
    const QPointF backLeft(3, 14), backRight(21, 6), frontRight(28, 14), frontLeft(10, 22);
    const QPointF thickness(0, 3);
    const QPointF across = frontLeft - backLeft;
    const qreal acrossLength = std::hypot(across.x(), across.y());
    const QPointF outward = across / acrossLength * 3.0;

    // Back legs first: the body hides their roots.
    drawLegs(painter, backLeft + thickness * 0.5, backRight + thickness * 0.5, -outward, 2.5);

    painter.setPen(QPen(QColor(30, 30, 34), 0.8, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.setBrush(QColor(70, 70, 76)); // front side face
    painter.drawPolygon(polygon({frontLeft, frontRight, frontRight + thickness, frontLeft + thickness}));
    painter.setBrush(QColor(96, 96, 104)); // right end face
    painter.drawPolygon(polygon({frontRight, backRight, backRight + thickness, frontRight + thickness}));

    QLinearGradient top(backLeft, frontRight);
    top.setColorAt(0, QColor(168, 168, 176));
    top.setColorAt(1, QColor(120, 120, 128));
    painter.setBrush(top);
    painter.drawPolygon(polygon({backLeft, backRight, frontRight, frontLeft}));

    // Pin-one mark near the left end.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 66));
    const QPointF mark = backLeft + (backRight - backLeft) * 0.12 + across * 0.5;
    painter.drawEllipse(mark, 1.3, 1.0);

    drawLegs(painter, frontLeft + thickness, frontRight + thickness, outward * 0.6, 2.5);
    return pixmap;
}

namespace {
QPixmap lamp(qreal devicePixelRatio, const QColor& light, const QColor& body, const QColor& shade)
{
    QPixmap pixmap = blank(QSize(32, 32), devicePixelRatio);
    QPainter painter(&pixmap);
    prepare(painter);
    const QPointF centre(16, 16);
    constexpr qreal radius = 13.5;
    QRadialGradient ball(centre, radius, QPointF(11.5, 10.5));
    ball.setColorAt(0, light);
    ball.setColorAt(0.55, body);
    ball.setColorAt(1, shade);
    painter.setBrush(ball);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawEllipse(centre, radius, radius);
    return pixmap;
}
} // namespace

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
    constexpr int side = 48;
    QPixmap pixmap = blank(QSize(side, side), devicePixelRatio);
    const QPainterPath path = textPath(word);
    const QRectF box = path.boundingRect();
    if (box.isEmpty())
        return pixmap;

    // The smaller of the buttons shows only the middle 21 rows, so the capitals are at most 11 px
    // high and descenders stay in the band; long words shrink to fit the width.
    const QFontMetricsF metrics(boldFont());
    const qreal capHeight = metrics.capHeight();
    const qreal factor = std::min(11.0 / capHeight, 44.0 / box.width());
    // Centre the capitals on the middle row, and the word across.
    const QPointF origin(side / 2.0 - box.center().x() * factor, side / 2.0 + capHeight * factor / 2);

    QPainter painter(&pixmap);
    prepare(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 0, 0));
    painter.drawPath(scaled(path, factor, origin));
    return pixmap;
}

} // namespace Artwork
