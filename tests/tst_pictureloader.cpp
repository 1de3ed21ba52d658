// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileWatch.h"
#include "HostilePictures.h"
#include "PictureLoader.h"
#include "ResultText.h"
#include "TestDrive.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// A small picture with a distinct colour in each half, so that a loader that mixes up rows,
// columns or channels shows it.
QImage sample()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(20, 60, 220));
    }
    return image;
}

bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class TestPictureLoader : public QObject {
    Q_OBJECT
private slots:
    void loads_data();
    void loads();
    void fails_data();
    void fails();
    void hugePictureFailsWithinTheAllocationLimit();
    void cameraPhotoIsDecodedAtTheFrameSize();
    void craftedHeaderFails();
    void documentsUnderPictureNamesAreRefused_data();
    void documentsUnderPictureNamesAreRefused();
    void pipeInAPicturesPlaceIsNotOpened();
    void damagedPicturesLogNothing();
};

void TestPictureLoader::loads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("tolerance"); // JPEG is lossy
    QTest::newRow("PNG") << "a.png" << QByteArray("PNG") << 0;
    QTest::newRow("JPEG") << "Photos/a.jpg" << QByteArray("JPEG") << 40;
    QTest::newRow("bitmap") << "a.bmp" << QByteArray("BMP") << 0;
    QTest::newRow("icon") << "a.ico" << QByteArray("ICO") << 0;
    QTest::newRow("upper-case extension") << "A.JPG" << QByteArray("JPEG") << 40;
    QTest::newRow("JPEG named as bitmap") << "wrong.bmp" << QByteArray("JPEG") << 40;
}

void TestPictureLoader::loads()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, tolerance);
    TestDrive drive;
    QVERIFY(drive.createFolder("Photos"));
    const QImage original = sample();
    QVERIFY(original.save(drive.host(name), format.constData()));
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(TestDrive::drivePath(name), QSize());
    if (!loaded)
        QFAIL(qPrintable(QStringLiteral("%1 %2").arg(loaded.error().number).arg(loaded.error().description)));
    const QImage image = *loaded;
    QCOMPARE(image.size(), original.size());
    for (const QPoint at : {QPoint(0, 0), QPoint(7, 0), QPoint(0, 5), QPoint(7, 5)})
        QVERIFY2(near(image.pixelColor(at), original.pixelColor(at), tolerance),
                 qPrintable(QStringLiteral("at %1,%2: %3").arg(at.x()).arg(at.y()).arg(image.pixelColor(at).name())));
}

void TestPictureLoader::fails_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("error");
    QTest::newRow("text file") << "C:\\notes.txt" << ErrorNumber::InvalidPicture;
    QTest::newRow("text named as picture") << "C:\\notes.jpg" << ErrorNumber::InvalidPicture;
    QTest::newRow("empty file") << "C:\\empty.bmp" << ErrorNumber::InvalidPicture;
    QTest::newRow("cut-off picture") << "C:\\cut.png" << ErrorNumber::InvalidPicture;
    QTest::newRow("missing file") << "C:\\missing.jpg" << 53;
    QTest::newRow("folder") << "C:\\Photos.jpg" << 53;
    QTest::newRow("not-ready drive") << "D:\\a.jpg" << 68;
}

void TestPictureLoader::fails()
{
    QFETCH(QString, path);
    QFETCH(int, error);
    TestDrive drive;
    QVERIFY(drive.createFile("notes.txt", "Just some words, no picture.\n"));
    QVERIFY(drive.createFile("notes.jpg", "Just some words, no picture.\n"));
    QVERIFY(drive.createFile("empty.bmp", QByteArray()));
    QVERIFY(drive.createFolder("Photos.jpg"));
    QVERIFY(sample().save(drive.host("whole.png"), "PNG"));
    QVERIFY(drive.createFile("cut.png", drive.content("whole.png").left(40)));
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(path, QSize());
    QCOMPARE(errorNumberOf(loaded), error);
}

void TestPictureLoader::hugePictureFailsWithinTheAllocationLimit()
{
    // 12000 x 12000 grey levels decode to 144 MB, past Qt's 128 MB limit; the file is small.
    TestDrive drive;
    {
        QImage huge(12000, 12000, QImage::Format_Grayscale8);
        QVERIFY(!huge.isNull());
        huge.fill(0);
        QVERIFY(huge.save(drive.host("huge.png"), "PNG"));
    }
    QVERIFY(drive.content("huge.png").size() < 2 * 1024 * 1024);
    // It is a sound picture: without the limit it loads. The limit is process-wide.
    {
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(0);
        const QSize size = QImageReader(drive.host("huge.png")).read().size();
        QImageReader::setAllocationLimit(limit);
        QCOMPARE(size, QSize(12000, 12000));
    }
    HostPictureLoader loader(drive.drives());
    const auto loaded = loader.load("C:\\huge.png", QSize(212, 155));
    QCOMPARE(errorNumberOf(loaded), ErrorNumber::InvalidPicture);
}

void TestPictureLoader::cameraPhotoIsDecodedAtTheFrameSize()
{
    // 36 megapixels: 144 MB decoded in full, past Qt's 128 MB limit; at the frame's size, little.
    TestDrive drive;
    {
        QImage photo(7360, 4912, QImage::Format_RGB32);
        QVERIFY(!photo.isNull());
        photo.fill(QColor(200, 30, 40));
        QPainter(&photo).fillRect(photo.width() / 2, 0, photo.width() / 2, photo.height(), QColor(20, 60, 220));
        QVERIFY(photo.save(drive.host("photo.jpg"), "JPEG", 80));
    }
    HostPictureLoader loader(drive.drives());
    const auto loaded = loader.load("C:\\photo.jpg", QSize(212, 155));
    if (!loaded)
        QFAIL(qPrintable(QStringLiteral("%1 %2").arg(loaded.error().number).arg(loaded.error().description)));
    const QImage image = *loaded;
    QCOMPARE(image.size(), QSize(212, 155));
    QVERIFY2(near(image.pixelColor(5, 77), QColor(200, 30, 40), 40), qPrintable(image.pixelColor(5, 77).name()));
    QVERIFY2(near(image.pixelColor(206, 77), QColor(20, 60, 220), 40), qPrintable(image.pixelColor(206, 77).name()));

    // Decoded whole, it is past the limit: the limit is still in force.
    QVERIFY(!loader.load("C:\\photo.jpg", QSize()));
}

void TestPictureLoader::craftedHeaderFails()
{
    // A few hundred bytes that claim 60000 x 60000: even an eighth of that passes the limit.
    TestDrive drive;
    QByteArray small;
    QBuffer buffer(&small);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && sample().save(&buffer, "JPEG"));
    const QByteArray crafted = HostilePictures::withClaimedSize(small, 60000, 60000);
    QVERIFY(!crafted.isEmpty());
    QVERIFY(drive.createFile("crafted.jpg", crafted));
    QCOMPARE(QImageReader(drive.host("crafted.jpg")).size(), QSize(60000, 60000));
    HostPictureLoader loader(drive.drives());
    for (const QSize frame : {QSize(212, 155), QSize(424, 310), QSize()}) {
        const auto loaded = loader.load("C:\\crafted.jpg", frame);
        QCOMPARE(errorNumberOf(loaded), ErrorNumber::InvalidPicture);
    }
}

void TestPictureLoader::documentsUnderPictureNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refers"); // "self", "outside" (a picture), "pipe" (outside), "" (nothing)
    if (!QImageReader::supportedImageFormats().contains("svg"))
        QSKIP("the SVG image plugin is not installed (scripts/setup installs it)");
    // Each of these, decoded as SVG, ends the program, hangs it or shows another file.
    QTest::newRow("itself, as .jpg") << "holiday.jpg"
                                     << "self";
    QTest::newRow("itself, as .jpeg") << "holiday.jpeg"
                                      << "self";
    QTest::newRow("itself, as .bmp") << "holiday.bmp"
                                     << "self";
    QTest::newRow("itself, as .ico") << "holiday.ico"
                                     << "self";
    QTest::newRow("a picture outside") << "holiday.jpg"
                                       << "outside";
    QTest::newRow("a pipe outside") << "holiday.jpg"
                                    << "pipe";
    QTest::newRow("no reference, large and slow") << "holiday.jpg"
                                                  << "";
}

void TestPictureLoader::documentsUnderPictureNamesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, refers);
    TestDrive drive;
    QTemporaryDir outside;
    QVERIFY(sample().save(outside.filePath("secret.png"), "PNG"));
    OpenWatch secretOpened(outside.filePath("secret.png"));
    QVERIFY(secretOpened.isValid());
    WatchedPipe pipe(outside.filePath("pipe.png"));
    QVERIFY(pipe.created());
    if (refers == QLatin1String("self"))
        QVERIFY(drive.createFile(name, HostilePictures::svgReferringTo(drive.host(name))));
    else if (refers == QLatin1String("outside"))
        QVERIFY(drive.createFile(name, HostilePictures::svgReferringTo(outside.filePath("secret.png"))));
    else if (refers == QLatin1String("pipe"))
        QVERIFY(drive.createFile(name, HostilePictures::svgReferringTo(outside.filePath("pipe.png"))));
    else
        QVERIFY(drive.createFile(name, HostilePictures::slowSvg()));

    HostPictureLoader loader(drive.drives());
    const auto loaded = loader.load(TestDrive::drivePath(name), QSize(212, 155));
    QCOMPARE(errorNumberOf(loaded), ErrorNumber::InvalidPicture);
    QVERIFY(!secretOpened.wasOpened());
    QVERIFY(!pipe.wasOpened());
}

void TestPictureLoader::pipeInAPicturesPlaceIsNotOpened()
{
    TestDrive drive;
    WatchedPipe pipe(drive.host("a.jpg"));
    QVERIFY(pipe.created());
    HostPictureLoader loader(drive.drives());
    const auto loaded = loader.load("C:\\a.jpg", QSize(212, 155));
    QCOMPARE(errorNumberOf(loaded), ErrorNumber::PathFileAccess);
    QVERIFY(!pipe.wasOpened());
}

void TestPictureLoader::damagedPicturesLogNothing()
{
    // Decoders warn about these on the terminal; the program keeps no log.
    TestDrive drive;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && sample().scaled(64, 48).save(&buffer, "JPEG"));
    QVERIFY(drive.createFile("cut.jpg", jpeg.left(jpeg.size() * 2 / 3)));
    QVERIFY(drive.createFile("crafted.jpg", HostilePictures::withClaimedSize(jpeg, 60000, 60000)));
    QVERIFY(drive.createFile("garbled.jpg", jpeg.left(400) + QByteArray(600, '\x5a') + jpeg.mid(1000)));
    HostPictureLoader loader(drive.drives());
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    for (const char* name : {"cut.jpg", "crafted.jpg", "garbled.jpg"}) {
        // Whether a broken file gives a picture or a failure is the decoder's affair; what counts
        // here is that it says nothing.
        ignoreFailure(loader.load(QStringLiteral("C:\\") + QLatin1String(name), QSize(212, 155)));
        ignoreFailure(loader.load(QStringLiteral("C:\\") + QLatin1String(name), QSize()));
    }
    // Messages of the program's other parts still reach the terminal.
    QTest::ignoreMessage(QtWarningMsg, "still heard");
    qWarning("still heard");
}

QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
