#include "PictureLoader.h"
#include "TestDrive.h"

#include <QImage>
#include <QImageReader>
#include <QtTest>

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
    drive.createFolder("Photos");
    const QImage original = sample();
    QVERIFY(original.save(drive.host(name), format.constData()));
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(TestDrive::drivePath(name), QSize());
    if (const auto* error = std::get_if<FileError>(&loaded))
        QFAIL(qPrintable(QStringLiteral("%1 %2").arg(error->number).arg(error->description)));
    const QImage image = std::get<QImage>(loaded);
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
    drive.createFile("notes.txt", "Just some words, no picture.\n");
    drive.createFile("notes.jpg", "Just some words, no picture.\n");
    drive.createFile("empty.bmp", QByteArray());
    drive.createFolder("Photos.jpg");
    QVERIFY(sample().save(drive.host("whole.png"), "PNG"));
    drive.createFile("cut.png", drive.content("whole.png").left(40));
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(path, QSize());
    QVERIFY(std::holds_alternative<FileError>(loaded));
    QCOMPARE(std::get<FileError>(loaded).number, error);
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
    QVERIFY(std::holds_alternative<FileError>(loaded));
    QCOMPARE(std::get<FileError>(loaded).number, ErrorNumber::InvalidPicture);
}

QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
