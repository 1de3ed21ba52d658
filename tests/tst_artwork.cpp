// SPDX-License-Identifier: GPL-3.0-or-later

#include "Artwork.h"
#include "ArtworkDrawing.h"
#include "ArtworkPack.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The pictures are checked by their pixels: what a user would see, at the densities of ordinary
// and high-density screens.
namespace {

using Picture = std::function<QPixmap(qreal)>;

QImage pixelsOf(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The colour of a logical point, sampled at the device pixel under it.
QColor at(const QImage& image, qreal dpr, QPointF logical)
{
    return image.pixelColor(int(logical.x() * dpr), int(logical.y() * dpr));
}

bool isDarkRed(const QColor& c)
{
    return c.alpha() >= 128 && std::abs(c.red() - 128) <= 8 && c.green() <= 8 && c.blue() <= 8;
}

bool isPurple(const QColor& c)
{
    return c.alpha() == 255 && c.blue() > c.green() + 40 && c.red() > c.green() + 20 && c.lightness() < 140;
}

bool isPeach(const QColor& c)
{
    return c.red() > 230 && c.green() > 180 && c.blue() > 140 && c.red() > c.blue() + 15;
}

bool isLetterRed(const QColor& c)
{
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

bool isWhite(const QColor& c)
{
    return c.red() > 235 && c.green() > 235 && c.blue() > 235;
}

} // namespace

class TestArtwork : public QObject {
    Q_OBJECT

private slots:
    void drawnAtDensity_data();
    void drawnAtDensity();
    void lamps_data();
    void lamps();
    void wordPicture_data();
    void wordPicture();
    void wordPictureOfNothingIsEmpty();
    void programIconSizes();
    void banner_data();
    void banner();
    void chipIsGrey();
    void sameAsDrawnAtEveryRatio_data();
    void sameAsDrawnAtEveryRatio();
    void drawnAtOtherRatios();
    void programIconStartsSmall();
};

void TestArtwork::drawnAtDensity_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<qreal>("dpr");

    const std::pair<const char*, std::pair<Picture, QSize>> pictures[] = {
        {"banner", {Artwork::banner, QSize(57, 524)}},
        {"chip", {Artwork::chip, QSize(32, 32)}},
        {"green lamp", {Artwork::greenLamp, QSize(32, 32)}},
        {"red lamp", {Artwork::redLamp, QSize(32, 32)}},
        {"word", {[](qreal dpr) { return Artwork::wordPicture(QStringLiteral("Rename"), dpr); }, QSize(48, 48)}},
    };
    for (const auto& [name, entry] : pictures) {
        for (const qreal dpr : {1.0, 1.5, 2.0})
            QTest::addRow("%s @%gx", name, dpr) << entry.first << entry.second << dpr;
    }
}

void TestArtwork::drawnAtDensity()
{
    QFETCH(Picture, picture);
    QFETCH(QSize, logical);
    QFETCH(qreal, dpr);

    const QPixmap pixmap = picture(dpr);
    QCOMPARE(pixmap.devicePixelRatio(), dpr);
    QCOMPARE(pixmap.size(), (QSizeF(logical) * dpr).toSize());
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), logical);

    const QImage image = pixelsOf(pixmap);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) >= 128;
    }
    QVERIFY2(painted > image.width() * image.height() / 50, "the picture is (almost) blank");
}

void TestArtwork::lamps_data()
{
    QTest::addColumn<Picture>("lamp");
    QTest::addColumn<bool>("green");
    QTest::addColumn<qreal>("dpr");
    for (const qreal dpr : {1.0, 2.0}) {
        QTest::addRow("green @%gx", dpr) << Picture(Artwork::greenLamp) << true << dpr;
        QTest::addRow("red @%gx", dpr) << Picture(Artwork::redLamp) << false << dpr;
    }
}

void TestArtwork::lamps()
{
    QFETCH(Picture, lamp);
    QFETCH(bool, green);
    QFETCH(qreal, dpr);

    const QImage image = pixelsOf(lamp(dpr));
    const QColor centre = at(image, dpr, {16, 16});
    const int lit = green ? centre.green() : centre.red();
    const int other = green ? std::max(centre.red(), centre.blue()) : std::max(centre.green(), centre.blue());
    QVERIFY2(centre.alpha() == 255 && lit > other + 80, qPrintable(centre.name(QColor::HexArgb)));

    // The black outline at the ball's top, left and bottom edges; outside it, nothing.
    for (const QPointF edge : {QPointF(16, 2.6), QPointF(2.6, 16), QPointF(16, 29.4)}) {
        const QColor outline = at(image, dpr, edge);
        QVERIFY2(outline.alpha() > 200 && outline.lightness() < 60, qPrintable(outline.name(QColor::HexArgb)));
    }
    QCOMPARE(at(image, dpr, {0.5, 0.5}).alpha(), 0);
    QCOMPARE(at(image, dpr, {31.5, 31.5}).alpha(), 0);
}

void TestArtwork::wordPicture_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<qreal>("dpr");
    for (const char* word : {"Rename", "Exit", "Apply", "Cancel"}) {
        for (const qreal dpr : {1.0, 1.5, 2.0})
            QTest::addRow("%s @%gx", word, dpr) << QString::fromLatin1(word) << dpr;
    }
}

// The smallest button shows only the middle 21 of the 48 rows, and the picture is 48 px wide:
// the whole word must lie inside that band, and nothing else may be drawn.
void TestArtwork::wordPicture()
{
    QFETCH(QString, word);
    QFETCH(qreal, dpr);

    const QImage image = pixelsOf(Artwork::wordPicture(word, dpr));
    const qreal bandTop = 24 - 10.5;
    const qreal bandBottom = 24 + 10.5;
    int darkRed = 0;
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const bool inBand = (y + 1) / dpr > bandTop && y / dpr < bandBottom;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            QVERIFY2(inBand, qPrintable(QStringLiteral("ink outside the middle rows at %1,%2").arg(x).arg(y)));
            QVERIFY2(c.alpha() < 128 || isDarkRed(c), qPrintable(c.name(QColor::HexArgb)));
            darkRed += isDarkRed(c);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // Bold letters of a readable size, whole and roughly centred across.
    QVERIFY2(darkRed > 60 * dpr * dpr, qPrintable(QString::number(darkRed)));
    QVERIFY2(left > 0 && right < image.width() - 1, "the word is cut off at a side");
    QVERIFY(std::abs((left + right + 1) / 2.0 - image.width() / 2.0) <= 1.5 * dpr);
}

void TestArtwork::wordPictureOfNothingIsEmpty()
{
    const QImage image = pixelsOf(Artwork::wordPicture(QString(), 2));
    QCOMPARE(image.size(), QSize(96, 96));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }
}

void TestArtwork::programIconSizes()
{
    const QIcon icon = Artwork::programIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {16, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));

    // Every size: a yellow diamond's tip above a red bar, whose middle rows hold white.
    for (const int side : {16, 32, 256}) {
        const QImage image = pixelsOf(icon.pixmap(QSize(side, side), 1.0));
        QCOMPARE(image.size(), QSize(side, side));
        const qreal unit = side / 16.0;
        const QColor tip = image.pixelColor(int(8 * unit), int(2.5 * unit));
        QVERIFY2(tip.red() > 200 && tip.green() > 150 && tip.blue() < 100, qPrintable(tip.name()));
        const QColor bar = image.pixelColor(int(2.5 * unit), int(5.5 * unit));
        QVERIFY2(bar.red() > 150 && bar.green() < 80 && bar.blue() < 80, qPrintable(bar.name()));
        int white = 0;
        const int middle = side / 2;
        for (int y = middle - side / 8; y < middle + side / 8; ++y) {
            for (int x = 0; x < side; ++x)
                white += isWhite(image.pixelColor(x, y));
        }
        // 16 px: only the I-beam's stem; larger: three letters and a cursor.
        if (side == 16)
            QVERIFY2(white >= 4 && white <= 10, qPrintable(QString::number(white)));
        else
            QVERIFY2(white > side * side / 40, qPrintable(QString::number(white)));
    }
}

void TestArtwork::banner_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
}

void TestArtwork::banner()
{
    QFETCH(qreal, dpr);
    const QImage image = pixelsOf(Artwork::banner(dpr));

    for (const QPointF corner : {QPointF(1, 1), QPointF(55, 1), QPointF(1, 522), QPointF(55, 522)})
        QVERIFY2(isPurple(at(image, dpr, corner)), qPrintable(at(image, dpr, corner).name()));

    // A peach band right across, in the lower part of what the side panel shows (51 x 451).
    int peachRows = 0;
    for (qreal y = 300; y < 451; ++y)
        peachRows +=
            isPeach(at(image, dpr, {2, y})) && isPeach(at(image, dpr, {28, y})) && isPeach(at(image, dpr, {54, y}));
    QVERIFY2(peachRows >= 8, qPrintable(QString::number(peachRows)));

    // Red letters with white edges, all inside the part the panel shows; the letters run along
    // the banner, so they cover much of its length.
    int red = 0;
    int white = 0;
    int hidden = 0;
    int topmost = image.height();
    int lowest = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (isLetterRed(c)) {
                ++red;
                hidden += x >= 51 * dpr || y >= 451 * dpr;
                topmost = std::min(topmost, y);
                lowest = std::max(lowest, y);
            }
            white += isWhite(c);
        }
    }
    QVERIFY2(red > 3000 * dpr * dpr, qPrintable(QString::number(red)));
    QVERIFY2(white > 400 * dpr * dpr, qPrintable(QString::number(white)));
    QCOMPARE(hidden, 0);
    QVERIFY2(lowest - topmost > 250 * dpr, qPrintable(QStringLiteral("%1..%2").arg(topmost).arg(lowest)));
}

void TestArtwork::chipIsGrey()
{
    for (const qreal dpr : {1.0, 2.0}) {
        const QImage image = pixelsOf(Artwork::chip(dpr));
        const QColor body = at(image, dpr, {16, 14});
        const int spread =
            std::max({body.red(), body.green(), body.blue()}) - std::min({body.red(), body.green(), body.blue()});
        QVERIFY2(body.alpha() == 255 && spread <= 16 && body.lightness() > 80 && body.lightness() < 200,
                 qPrintable(body.name()));
        QCOMPARE(at(image, dpr, {0.5, 0.5}).alpha(), 0);
        QCOMPARE(at(image, dpr, {31.5, 31.5}).alpha(), 0);
    }
}

namespace {
// The pictures a fresh run of the drawing tool draws on a screen of one ratio, as a start of the
// program there drew them, read back from its PNG files; empty when the tool fails.
QMap<QString, QImage> drawnByAFreshRun(qreal dpr, const QString& folder)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(dpr)); // a screen of that ratio
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(QV_RENDER_ARTWORK_PATH), {folder, QString::number(dpr)});
    QMap<QString, QImage> pictures;
    if (!tool.waitForFinished(60'000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return pictures;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.png")})) {
        QImage image = QImage(file.filePath()).convertToFormat(QImage::Format_ARGB32);
        image.setDevicePixelRatio(file.baseName().startsWith(QLatin1String("icon-")) ? 1.0 : dpr); // PNG keeps none
        pictures.insert(file.completeBaseName(), image);
    }
    return pictures;
}
} // namespace

void TestArtwork::sameAsDrawnAtEveryRatio_data()
{
    QTest::addColumn<qreal>("dpr");
    for (const qreal dpr : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
        QTest::addRow("@%gx", dpr) << dpr;
}

// What the windows show is what the drawing code draws at a start, pixel for pixel: the build's
// copies never go stale, and they hold every picture and size the windows ask for.
void TestArtwork::sameAsDrawnAtEveryRatio()
{
    QFETCH(qreal, dpr);
    QVERIFY(QResource(QStringLiteral(":/artwork/") + ArtworkPack::picturesFile(dpr)).isValid());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QMap<QString, QImage> drawn = drawnByAFreshRun(dpr, folder.path());
    const QString at = QStringLiteral("@%1x").arg(dpr);
    const std::pair<QString, QPixmap> shown[] = {
        {QStringLiteral("banner"), Artwork::banner(dpr)},
        {QStringLiteral("chip"), Artwork::chip(dpr)},
        {QStringLiteral("lamp-red"), Artwork::redLamp(dpr)},
        {QStringLiteral("lamp-green"), Artwork::greenLamp(dpr)},
        {QStringLiteral("word-Rename"), Artwork::wordPicture(QStringLiteral("Rename"), dpr)},
        {QStringLiteral("word-Exit"), Artwork::wordPicture(QStringLiteral("Exit"), dpr)},
        {QStringLiteral("word-Apply"), Artwork::wordPicture(QStringLiteral("Apply"), dpr)},
        {QStringLiteral("word-Cancel"), Artwork::wordPicture(QStringLiteral("Cancel"), dpr)},
    };
    for (const auto& [name, pixmap] : shown) {
        QVERIFY2(drawn.contains(name + at), qPrintable(name + at));
        QCOMPARE(pixmap.devicePixelRatio(), dpr);
        QCOMPARE(pixelsOf(pixmap), drawn.value(name + at));
    }
    const QIcon icon = Artwork::programIcon(dpr);
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral("icon-%1").arg(side);
        QVERIFY2(drawn.contains(name), qPrintable(name));
        QCOMPARE(pixelsOf(icon.pixmap(QSize(side, side), 1.0)), drawn.value(name));
    }
}

// At a ratio the build did not draw, the program draws the pictures itself, sharp at that ratio.
void TestArtwork::drawnAtOtherRatios()
{
    for (const qreal dpr : {1.1, 2.25}) {
        QVERIFY(!QResource(QStringLiteral(":/artwork/") + ArtworkPack::picturesFile(dpr)).isValid());
        const QPixmap banner = Artwork::banner(dpr);
        QCOMPARE(banner.devicePixelRatio(), dpr);
        QCOMPARE(banner.size(), (QSizeF(57, 524) * dpr).toSize());
        QCOMPARE(pixelsOf(banner), pixelsOf(ArtworkDrawing::banner(dpr)));
    }
    // A word no button shows is drawn at any ratio.
    QCOMPARE(pixelsOf(Artwork::wordPicture(QStringLiteral("Other"), 1.0)),
             pixelsOf(ArtworkDrawing::wordPicture(QStringLiteral("Other"), 1.0)));
}

void TestArtwork::programIconStartsSmall()
{
    // The sizes a window starts with, and the rest added once it is painted.
    const QIcon first = Artwork::programIconToStart();
    QCOMPARE(first.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    const QIcon icon = Artwork::programIcon();
    for (const int side : {16, 32})
        QCOMPARE(pixelsOf(first.pixmap(QSize(side, side), 1.0)), pixelsOf(icon.pixmap(QSize(side, side), 1.0)));
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
