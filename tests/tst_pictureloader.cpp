// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileWatch.h"
#include "HostilePictures.h"
#include "PictureLoader.h"
#include "Pictures.h"
#include "ResultText.h"
#include "TestDrive.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {
// A distinct colour in each quarter, so that a loader that mixes up rows, columns, directions or
// channels shows it.
const Quarters quarters{QColor(200, 30, 40), QColor(20, 60, 220), QColor(30, 180, 60), QColor(230, 220, 40)};

// Takes each pixel's colour from the same Quarters object that showsQuarters() asks, so picture
// and check share one rule. The format must hold colours directly: setPixelColor() does not work
// on one with a colour table, so such a picture is converted afterwards.
QImage quartered(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, quarters.at(size, x, y));
    }
    return image;
}

// Compares channel by channel with the limit included, so a tolerance of 0 asks for equal colours.
// Alpha is not looked at.
bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Whether each quarter's colour is in its corner of `image`, `inset` pixels in.
bool showsQuarters(const QImage& image, int inset, int tolerance)
{
    // The last column is width - 1. For 8 x 6 pixels and an inset of 0 the corners are x 0 and 7
    // and y 0 and 5; an inset of half the size or more would land in the wrong quarter.
    const int right = image.width() - 1 - inset;
    const int bottom = image.height() - 1 - inset;
    bool all = true;
    for (const QPoint at : {QPoint(inset, inset), QPoint(right, inset), QPoint(inset, bottom), QPoint(right, bottom)}) {
        const QColor expected = quarters.at(image.size(), at.x(), at.y());
        if (!near(image.pixelColor(at), expected, tolerance)) {
            qWarning("at %d,%d: %s, not %s", at.x(), at.y(), qPrintable(image.pixelColor(at).name()),
                     qPrintable(expected.name()));
            // The loop goes on after a mismatch, so that the warnings name every wrong corner.
            // Which corners are swapped tells mixed-up rows from mixed-up columns.
            all = false;
        }
    }
    return all;
}

// Gives an empty array if Qt has no writer for the format, since the result of save() is not
// reported.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What the process writes to its standard error, the terminal's, while `step` runs.
QByteArray standardErrorOf(const std::function<void()>& step)
{
    QTemporaryFile capture;
    // The text makes a comparison with an empty array fail, so a capture that did not work cannot
    // pass for silence.
    if (!capture.open())
        return "no capture file";
    // Anything still buffered from before belongs to the terminal and would otherwise end up in
    // the capture.
    std::fflush(stderr);
    // Keeps a second descriptor of the real standard error, the only way back once the first one
    // is replaced. Redirecting the descriptor itself also catches C libraries that write without
    // going through Qt.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    step();
    // Flushed before the descriptor is put back, or buffered output of the step would go to the
    // terminal and be missed.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The redirected descriptor shares its file position with this one, so after the step it
    // stands at the end of what was written.
    capture.seek(0);
    return capture.readAll();
}

// 64 bits wide, so that products with it are computed in 64 bits as well.
constexpr qint64 mebibyte = 1 << 20;

// A value of /proc/self/status in bytes.
qint64 statusBytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The kernel gives one "key: value kB" line for each entry. With the key "VmHWM:", a line
    // holding 2048 kB gives 2048 * 1024 = 2097152. The key has to include the colon, or the number
    // would not come first in the rest.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// decodeInChild() passes this to the program's own executable and main() looks for it; the two
// have to agree.
constexpr char decodeInChildOption[] = "--decode-at-preview-size";

// The child's side: decodes one file at the Preview window's size and reports whether it gave a
// picture and how far the decode raised the process's peak memory above what it used before.
int decodeAndReport(const QString& hostPath)
{
    const QFileInfo file(hostPath);
    // Makes the file's own folder drive C, so that any host file can be loaded by a drive path
    // without a TestDrive.
    const DriveTable drives({Drive{QLatin1Char('C'), file.absolutePath(), QString(), true}});
    HostPictureLoader loader(drives);
    // Every image plugin loaded first, so that their code is not counted.
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        // An empty buffer can be read by no format, but asking makes Qt load the plugin, whose
        // memory then lies in the starting value.
        QImageReader(&empty, format).canRead();
    }
    // VmRSS is the memory resident now, VmHWM the highest it has ever been. The peak never falls,
    // so one reached before the decode counts too: the difference can come out too high but does
    // not hide what the decode used.
    const qint64 before = statusBytes("VmRSS:");
    const Result<QImage> loaded = loader.load(QStringLiteral("C:\\") + file.fileName(), QSize(212, 155));
    const qint64 peak = statusBytes("VmHWM:");
    // Two words on one line, which decodeInChild() splits at the blank. A refused picture is a
    // result like any other, so the exit code stays 0.
    std::printf("%s %lld\n", loaded ? "shown" : "refused", static_cast<long long>(peak - before));
    return 0;
}

// The defaults stand for a child that reported nothing. Then `grew` is 0 and `shown` false, which
// look like a modest refusal, so `finished` has to be checked before either.
struct ChildDecode {
    bool finished = false;
    bool shown = false;
    qint64 grew = 0;
};

// The parent's side: the decode in a process of its own, whose peak memory is the decode's alone.
ChildDecode decodeInChild(const QString& hostPath)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Under AddressSanitizer freed memory is held back for a while; it would count as the decode's.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=1"));
    child.setProcessEnvironment(environment);
    // Starts this same test program again; main() sees the option and runs decodeAndReport()
    // instead of the tests.
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(decodeInChildOption), hostPath});
    ChildDecode result;
    // Waits three minutes at most. It also gives false if the child could not be started, and the
    // untouched defaults then report the failure.
    if (!child.waitForFinished(180000) || child.exitCode() != 0)
        return result;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    // Any other number of words means the output is not the child's report. value() gives an empty
    // text for a missing word, so the next two lines need no check of their own.
    result.finished = words.size() == 2;
    result.shown = words.value(0) == "shown";
    result.grew = words.value(1).toLongLong();
    return result;
}

// A progressive JPEG claiming `size`, with `padding` bytes of application data in front of its
// frame: a file that holds that much.
QByteArray paddedJpeg(QSize size, qint64 padding)
{
    const QByteArray jpeg = HostilePictures::progressiveJpegClaiming(size.width(), size.height());
    QByteArray padded = jpeg.left(2); // start of image
    // Each round adds a 2-byte marker and a segment of 65535 bytes, whose length field counts its
    // own 2 bytes and so leaves 65533 for data. Only whole segments are added: 20 MiB takes 320
    // rounds and comes to 20971840 bytes, 320 more than asked. A padding of 0 adds none.
    for (; padding > 0; padding -= 65535 + 2) {
        padded += "\xFF\xEF\xFF\xFF"; // APP15 of the largest length
        padded += QByteArray(65533, 'x');
    }
    // The rest of the picture follows unchanged. Decoders skip application data, so only the
    // file's size differs.
    return padded + jpeg.mid(2);
}

// A photo-like picture: noise compresses about as little as a camera's detail does.
bool writeNoisePhoto(const QString& hostPath, QSize size, int quality)
{
    QImage photo(size, QImage::Format_RGB32);
    // QImage is null when its memory could not be had; scanLine() would then give nothing to write
    // to.
    if (photo.isNull())
        return false;
    // A fixed seed gives the same noise, and so about the same file size, on every run. The memory
    // allowed depends on that size.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        // A pixel of this format takes 32 bits, so a row can be filled as whole numbers. The
        // random top byte does no harm, since RGB32 ignores it.
        auto* row = reinterpret_cast<quint32*>(photo.scanLine(y));
        random.fillRange(row, size.width());
    }
    QImageWriter writer(hostPath, "jpeg");
    writer.setQuality(quality);
    // Progressive, because such a picture makes the decoder hold all its coefficients at once, the
    // costly case for memory.
    writer.setProgressiveScanWrite(true);
    return writer.write(photo);
}
} // namespace

// Writes picture files to a test drive, loads them with HostPictureLoader by their drive path and
// checks size and colours, or the error number. A frame size asks for a picture shrunk to fit it,
// an empty QSize() for the whole one; several tests do both, as the first can work where the
// second passes Qt's allocation limit. Memory is measured in a child process, because a process's
// peak never falls again and earlier tests would hide a later one. Refusals are also checked by
// watching that no other file was opened.
class TestPictureLoader : public QObject {
    Q_OBJECT
private slots:
    void loads_data();
    void loads();
    void fails_data();
    void fails();
    void largePicturesAreShrunkToTheFrame_data();
    void largePicturesAreShrunkToTheFrame();
    void cameraPhotoIsDecodedAtTheFrameSize();
    void craftedHeaderFails();
    void decodeStaysWithinItsBudget_data();
    void decodeStaysWithinItsBudget();
    void stoppedDecodeGivesNoPicture();
    void documentsUnderPictureNamesAreRefused_data();
    void documentsUnderPictureNamesAreRefused();
    void pipeInAPicturesPlaceIsNotOpened();
    void damagedPicturesLogNothing();
    void damagedPicturesPrintNothing_data();
    void damagedPicturesPrintNothing();
};

void TestPictureLoader::loads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // Qt's writer's, or "interlaced PNG", "PNG in an icon", "stray JPEG"
    QTest::addColumn<int>("tolerance");     // JPEG is lossy
    QTest::newRow("PNG") << "a.png" << QByteArray("PNG") << 0;
    QTest::newRow("interlaced PNG") << "a.png" << QByteArray("interlaced PNG") << 0;
    QTest::newRow("JPEG") << "Photos/a.jpg" << QByteArray("JPEG") << 40;
    QTest::newRow("JPEG with stray bytes before a marker") << "a.jpg" << QByteArray("stray JPEG") << 40;
    QTest::newRow("bitmap") << "a.bmp" << QByteArray("BMP") << 0;
    QTest::newRow("icon") << "a.ico" << QByteArray("ICO") << 0;
    QTest::newRow("icon holding a PNG") << "a.ico" << QByteArray("PNG in an icon") << 0;
    QTest::newRow("upper-case extension") << "A.JPG" << QByteArray("JPEG") << 40;
    // The content decides how a file is decoded, not its extension.
    QTest::newRow("JPEG named as bitmap") << "wrong.bmp" << QByteArray("JPEG") << 40;
}

void TestPictureLoader::loads()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, tolerance);
    TestDrive drive;
    // Needed by the row whose name lies in a subfolder, as saving a file does not create folders.
    QVERIFY(drive.createFolder("Photos"));
    const QSize size(8, 6);
    // The named special cases are built by hand because Qt's writer is not asked for them; any
    // other text is passed to it as the format.
    if (format == "interlaced PNG")
        QVERIFY(writePng(drive.host(name), size, quarters, true));
    else if (format == "PNG in an icon")
        QVERIFY(drive.createFile(name, iconHolding(encoded(quartered(size), "PNG"))));
    else if (format == "stray JPEG") // libjpeg skips them with a warning
        QVERIFY(drive.createFile(name, encoded(quartered(size), "JPEG").insert(2, QByteArray(3, '\0'))));
    else
        QVERIFY(quartered(size).save(drive.host(name), format.constData()));
    HostPictureLoader loader(drive.drives());

    // Without a frame nothing is scaled, so size and colours can be compared with the original
    // pixel for pixel.
    const auto loaded = loader.load(TestDrive::drivePath(name), QSize());
    if (!loaded)
        QFAIL(qPrintable(QStringLiteral("%1 %2").arg(loaded.error().number).arg(loaded.error().description)));
    QCOMPARE(loaded->size(), size);
    QVERIFY(showsQuarters(*loaded, 0, tolerance));
}

void TestPictureLoader::fails_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("error");
    QTest::newRow("text file") << "C:\\notes.txt" << ErrorNumber::InvalidPicture;
    QTest::newRow("text named as picture") << "C:\\notes.jpg" << ErrorNumber::InvalidPicture;
    QTest::newRow("empty file") << "C:\\empty.bmp" << ErrorNumber::InvalidPicture;
    QTest::newRow("cut-off picture") << "C:\\cut.png" << ErrorNumber::InvalidPicture;
    QTest::newRow("cut-off bitmap") << "C:\\cut.bmp" << ErrorNumber::InvalidPicture;
    QTest::newRow("missing file") << "C:\\missing.jpg" << 53;
    // A folder with a picture's name gives the same number as a missing file, not that of a bad
    // picture.
    QTest::newRow("folder") << "C:\\Photos.jpg" << 53;
    QTest::newRow("not-ready drive") << "D:\\a.jpg" << 68;
}

// Every file is made for every row and the row's path picks one, so the rows differ in nothing
// else.
void TestPictureLoader::fails()
{
    QFETCH(QString, path);
    QFETCH(int, error);
    TestDrive drive;
    QVERIFY(drive.createFile("notes.txt", "Just some words, no picture.\n"));
    QVERIFY(drive.createFile("notes.jpg", "Just some words, no picture.\n"));
    QVERIFY(drive.createFile("empty.bmp", QByteArray()));
    QVERIFY(drive.createFolder("Photos.jpg"));
    // A PNG's signature takes 8 bytes and its header chunk 25, so 40 bytes keep the complete
    // header, with a valid size, but no pixel data. The failure has to come from the decoding
    // itself.
    QVERIFY(drive.createFile("cut.png", encoded(quartered(QSize(8, 6)), "PNG").left(40)));
    // Read in bands, it lacks the last ones.
    QVERIFY(writeLargeBitmap(drive.host("whole.bmp"), QSize(3000, 2000), quarters));
    // A row takes 3000 * 3 = 9000 bytes, which needs no padding to a multiple of 4. So exactly 500
    // of the 2000 rows are missing.
    QVERIFY(drive.createFile("cut.bmp", drive.content("whole.bmp").chopped(3000 * 3 * 500)));
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(path, QSize(212, 155));
    QCOMPARE(errorNumberOf(loaded), error);
}

void TestPictureLoader::largePicturesAreShrunkToTheFrame_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("wholeFails"); // decoded whole, past Qt's allocation limit
    // 147 MB on disk, 196 MB decoded whole.
    QTest::newRow("bitmap of 7000 x 7000") << "bitmap" << QSize(7000, 7000) << QSize(212, 155) << true;
    // Decoded whole this takes 3000 * 2000 * 4 bytes, 24 MB, well within the limit, so loading
    // without a frame works as well.
    QTest::newRow("bitmap stored top-down") << "top-down bitmap" << QSize(3000, 2000) << QSize(212, 155) << false;
    QTest::newRow("bitmap with a colour table") << "8-bit bitmap" << QSize(3000, 2000) << QSize(212, 155) << false;
    // Each side is limited on its own: the width of 100 is below 212 and stays, the height of 4000
    // becomes 155. The picture is neither widened nor kept in proportion.
    QTest::newRow("bitmap narrower than the frame") << "bitmap" << QSize(100, 4000) << QSize(100, 155) << false;
    // 108 MB of pixels, 144 MB decoded whole.
    QTest::newRow("PNG of 6000 x 6000") << "PNG" << QSize(6000, 6000) << QSize(212, 155) << true;
    QTest::newRow("interlaced PNG") << "interlaced PNG" << QSize(1200, 900) << QSize(212, 155) << false;
    QTest::newRow("icon holding a large PNG") << "PNG in an icon" << QSize(2000, 1500) << QSize(212, 155) << false;
}

void TestPictureLoader::largePicturesAreShrunkToTheFrame()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QSize, shown);
    QFETCH(bool, wholeFails);
    TestDrive drive;
    // The name has no extension, so the loader gets no hint of the format from it.
    const QString host = drive.host("large");
    if (kind == QLatin1String("bitmap") || kind == QLatin1String("top-down bitmap")) {
        QVERIFY(writeLargeBitmap(host, size, quarters, kind == QLatin1String("top-down bitmap")));
    } else if (kind == QLatin1String("8-bit bitmap")) {
        QImage indexed = quartered(size).convertToFormat(QImage::Format_Indexed8);
        // The picture has four colours, so the conversion needs just four table entries and loses
        // nothing. That keeps the narrow colour tolerance below valid.
        QCOMPARE(indexed.colorCount(), 4);
        QVERIFY(indexed.save(host, "BMP"));
    } else if (kind == QLatin1String("PNG in an icon")) {
        QVERIFY(writePng(host + QStringLiteral(".png"), size, quarters));
        QVERIFY(drive.createFile("large", iconHolding(drive.content("large.png"))));
    } else {
        QVERIFY(writePng(host, size, quarters, kind == QLatin1String("interlaced PNG")));
    }
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(QStringLiteral("C:\\large"), QSize(212, 155));
    if (!loaded)
        QFAIL(qPrintable(QStringLiteral("%1 %2").arg(loaded.error().number).arg(loaded.error().description)));
    QCOMPARE(loaded->size(), shown);
    // One pixel in from the edge, at 1 and 210 across for the full frame, with 2 steps in each
    // channel allowed for rounding while shrinking.
    QVERIFY(showsQuarters(*loaded, 1, 2));
    // Turned round because a result is true on success: the same file that loads at the frame's
    // size has to fail whole where the row says so, and to load otherwise.
    QCOMPARE(!loader.load(QStringLiteral("C:\\large"), QSize()), wholeFails);
}

void TestPictureLoader::cameraPhotoIsDecodedAtTheFrameSize()
{
    // 36 megapixels: 144 MB decoded in full, past Qt's 128 MB limit; at the frame's size, little.
    TestDrive drive;
    {
        // The block ends before the loader runs, so that the 144 MB of this image are released
        // first.
        QImage photo(7360, 4912, QImage::Format_RGB32);
        QVERIFY(!photo.isNull());
        photo.fill(QColor(200, 30, 40));
        // The temporary painter is gone at the end of the statement, so the drawing is finished
        // before the picture is saved.
        QPainter(&photo).fillRect(photo.width() / 2, 0, photo.width() / 2, photo.height(), QColor(20, 60, 220));
        QVERIFY(photo.save(drive.host("photo.jpg"), "JPEG", 80));
    }
    HostPictureLoader loader(drive.drives());
    const auto loaded = loader.load("C:\\photo.jpg", QSize(212, 155));
    if (!loaded)
        QFAIL(qPrintable(QStringLiteral("%1 %2").arg(loaded.error().number).arg(loaded.error().description)));
    const QImage image = *loaded;
    QCOMPARE(image.size(), QSize(212, 155));
    // Halfway down, 5 pixels in from the left; the next line looks 5 in from the right, at 212 - 1
    // - 5 = 206. Both are far from the colour edge in the middle, where shrinking and JPEG mix the
    // two colours.
    QVERIFY2(near(image.pixelColor(5, 77), QColor(200, 30, 40), 40), qPrintable(image.pixelColor(5, 77).name()));
    QVERIFY2(near(image.pixelColor(206, 77), QColor(20, 60, 220), 40), qPrintable(image.pixelColor(206, 77).name()));

    // Decoded whole, it is past the limit: the limit is still in force.
    QVERIFY(!loader.load("C:\\photo.jpg", QSize()));
}

void TestPictureLoader::craftedHeaderFails()
{
    // A few hundred bytes that claim 60000 x 60000: even an eighth of that passes the limit.
    TestDrive drive;
    const QByteArray crafted = HostilePictures::withClaimedSize(encoded(quartered(QSize(8, 6)), "JPEG"), 60000, 60000);
    // An empty result would mean that no size could be put in, and the load would then fail for
    // the wrong reason.
    QVERIFY(!crafted.isEmpty());
    QVERIFY(drive.createFile("crafted.jpg", crafted));
    // Shows that the header is still readable and really claims the size, so the refusal below is
    // about the size. An eighth is 7500 x 7500, still 225 MB at 4 bytes a pixel.
    QCOMPARE(QImageReader(drive.host("crafted.jpg")).size(), QSize(60000, 60000));
    HostPictureLoader loader(drive.drives());
    // The last frame is empty and asks for the whole picture; the claim has to be refused with and
    // without shrinking.
    for (const QSize frame : {QSize(212, 155), QSize(424, 310), QSize()}) {
        const auto loaded = loader.load("C:\\crafted.jpg", frame);
        QCOMPARE(errorNumberOf(loaded), ErrorNumber::InvalidPicture);
    }
}

void TestPictureLoader::decodeStaysWithinItsBudget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("mostMiB"); // what the decode may raise the process's peak memory by
    // libjpeg keeps every coefficient of a progressive picture: 1.2 GB for 20000 x 20000, 25 GB
    // for 65000 x 65000, 151 MB for 50 megapixels. Few bytes may not take that; a file that holds
    // 20 MB may take 8 bytes for each of its own.
    QTest::newRow("progressive JPEG claiming 20000 x 20000") << "claim 20000" << false << 64;
    QTest::newRow("progressive JPEG claiming 65000 x 65000") << "claim 65000" << false << 64;
    QTest::newRow("50 megapixels claimed by 600 bytes") << "claim 50 MP" << false << 64;
    // The file's 20971840 bytes times 8 allow about 168 MB, enough for the 151 MB of coefficients.
    // The same claim in 600 bytes earns only 4800.
    QTest::newRow("50 megapixels in a file of 20 MB") << "claim 50 MP in 20 MB" << true << 300;
    QTest::newRow("a camera's 24-megapixel progressive JPEG") << "camera" << true << 128;
    // 2.7 GB of pixels in 2.6 MB, shrunk a row at a time.
    QTest::newRow("black PNG of 30000 x 30000") << "black PNG" << true << 64;
    // 147 MB, read a band at a time.
    QTest::newRow("bitmap of 7000 x 7000") << "bitmap" << true << 64;
}

// Writes the row's picture here, so that the cost of making it falls on this process, and leaves
// only the decode to the child.
void TestPictureLoader::decodeStaysWithinItsBudget()
{
    QFETCH(QString, kind);
    QFETCH(bool, shown);
    QFETCH(int, mostMiB);
    TestDrive drive;
    const QString host = drive.host("picture");
    if (kind == QLatin1String("claim 20000"))
        QVERIFY(drive.createFile("picture", HostilePictures::progressiveJpegClaiming(20000, 20000)));
    else if (kind == QLatin1String("claim 65000"))
        QVERIFY(drive.createFile("picture", HostilePictures::progressiveJpegClaiming(65000, 65000)));
    else if (kind == QLatin1String("claim 50 MP"))
        QVERIFY(drive.createFile("picture", paddedJpeg(QSize(8192, 6144), 0)));
    else if (kind == QLatin1String("claim 50 MP in 20 MB"))
        QVERIFY(drive.createFile("picture", paddedJpeg(QSize(8192, 6144), 20 * mebibyte)));
    else if (kind == QLatin1String("camera"))
        QVERIFY(writeNoisePhoto(host, QSize(6000, 4000), 50)); // about 8 MB
    else if (kind == QLatin1String("black PNG"))
        QVERIFY(HostilePictures::writeBlackPng(host, 30000, 30000));
    else
        QVERIFY(writeLargeBitmap(host, QSize(7000, 7000), quarters));
    // Used only in the failure message, where it shows how the memory taken compares with the
    // file.
    const qint64 fileSize = QFileInfo(host).size();

    const ChildDecode decode = decodeInChild(host);
    // Checked first: a child that did not report leaves 0 bytes and "not shown", which would
    // satisfy the rows that expect a refusal.
    QVERIFY2(decode.finished, "the child did not report");
    QVERIFY2(
        decode.grew <= mostMiB * mebibyte,
        qPrintable(QStringLiteral("the decode of %1 bytes took %2 MiB").arg(fileSize).arg(decode.grew / mebibyte)));
    // Checked after the memory, so a picture that is decoded although it should be refused is
    // first reported by what it cost.
    QCOMPARE(decode.shown, shown);
}

void TestPictureLoader::stoppedDecodeGivesNoPicture()
{
    TestDrive drive;
    QVERIFY(writePicture(drive.host("a.jpg"), QSize(64, 48), Qt::red, Qt::blue));
    HostPictureLoader loader(drive.drives());
    std::stop_source stop;
    // Loads with a token nobody has stopped yet. This proves the file good, so the failure below
    // is due to the stop alone.
    QVERIFY(loader.load("C:\\a.jpg", QSize(212, 155), stop.get_token()));
    // A stop cannot be taken back: every token from this source reports it from now on.
    stop.request_stop();
    // A stopped decode gives the same number as a picture that cannot be read, so a caller that
    // has to tell them apart must ask its own token.
    QCOMPARE(errorNumberOf(loader.load("C:\\a.jpg", QSize(212, 155), stop.get_token())), ErrorNumber::InvalidPicture);
}

void TestPictureLoader::documentsUnderPictureNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refers"); // "self", "outside" (a picture), "pipe" (outside), "" (nothing)
    // Without the plugin Qt could not decode these files at all, and the refusals would prove
    // nothing about the loader. Skipping here skips the whole test, not a single row.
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
    // A real picture, so that following the reference would succeed and be noticed, not fail for
    // another reason.
    QVERIFY(quartered(QSize(8, 6)).save(outside.filePath("secret.png"), "PNG"));
    // Set up after the file is written, or the writing would itself count as opening it.
    OpenWatch secretOpened(outside.filePath("secret.png"));
    QVERIFY(secretOpened.isValid());
    // Opening a pipe for reading waits until somebody writes to it, so a decoder that followed the
    // reference would hang.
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
    // The error number alone is not enough: a decoder could follow the reference and fail
    // afterwards. The two checks below rule that out.
    QCOMPARE(errorNumberOf(loaded), ErrorNumber::InvalidPicture);
    QVERIFY(!secretOpened.wasOpened());
    QVERIFY(!pipe.wasOpened());
}

void TestPictureLoader::pipeInAPicturesPlaceIsNotOpened()
{
    TestDrive drive;
    // The pipe has the picture's own name, so the loader has to look at what kind of file it is
    // before opening it; a plain open would wait for a writer.
    WatchedPipe pipe(drive.host("a.jpg"));
    QVERIFY(pipe.created());
    HostPictureLoader loader(drive.drives());
    const auto loaded = loader.load("C:\\a.jpg", QSize(212, 155));
    // Not InvalidPicture, since the contents were never read.
    QCOMPARE(errorNumberOf(loaded), ErrorNumber::PathFileAccess);
    QVERIFY(!pipe.wasOpened());
}

void TestPictureLoader::damagedPicturesLogNothing()
{
    // Decoders warn about these through Qt's messages; the program keeps no log.
    TestDrive drive;
    const QByteArray jpeg = encoded(quartered(QSize(64, 48)), "JPEG");
    // Keeps the header and the first part of the picture data, so decoding starts and then runs
    // out of input.
    QVERIFY(drive.createFile("cut.jpg", jpeg.left(jpeg.size() * 2 / 3)));
    QVERIFY(drive.createFile("crafted.jpg", HostilePictures::withClaimedSize(jpeg, 60000, 60000)));
    // The 600 filler bytes take the place of bytes 400 to 999, so what follows stays at its old
    // offset.
    QVERIFY(drive.createFile("garbled.jpg", jpeg.left(400) + QByteArray(600, '\x5a') + jpeg.mid(1000)));
    HostPictureLoader loader(drive.drives());
    // From here on any warning fails the test, whatever its text. The files are made before, so
    // only the loading is held to this.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    for (const char* name : {"cut.jpg", "crafted.jpg", "garbled.jpg"}) {
        // Whether a broken file gives a picture or a failure is the decoder's affair; what counts
        // here is that it says nothing.
        ignoreFailure(loader.load(QStringLiteral("C:\\") + QLatin1String(name), QSize(212, 155)));
        // Once more without a frame, because a whole decode need not take the same path as a
        // shrunk one.
        ignoreFailure(loader.load(QStringLiteral("C:\\") + QLatin1String(name), QSize()));
    }
    // Messages of the program's other parts still reach the terminal.
    QTest::ignoreMessage(QtWarningMsg, "still heard");
    // ignoreMessage() also demands the message: if loading had left Qt's messages switched off, it
    // would not arrive and the test would fail. It is expected by name, so failOnWarning() does
    // not object to it.
    qWarning("still heard");
}

void TestPictureLoader::damagedPicturesPrintNothing_data()
{
    QTest::addColumn<QString>("damage");
    // libpng and libtiff write these to stderr themselves, past Qt's messages.
    QTest::newRow("cut PNG") << "cut PNG";
    QTest::newRow("PNG whose data is garbled") << "garbled PNG";
    // The PNG inside is cut but the icon around it is complete, so the damage shows only once the
    // inner picture is decoded.
    QTest::newRow("icon holding a cut PNG") << "icon";
    QTest::newRow("cut TIFF") << "cut TIFF";
    QTest::newRow("TIFF whose directory lies past its end") << "TIFF directory";
}

void TestPictureLoader::damagedPicturesPrintNothing()
{
    QFETCH(QString, damage);
    // Only the TIFF rows need the plugin; the others go on without it, with an empty `tiff` they
    // never use.
    if (damage.contains(QLatin1String("TIFF")) && !QImageReader::supportedImageFormats().contains("tiff"))
        QSKIP("the TIFF image plugin is not installed (scripts/setup installs it)");
    TestDrive drive;
    const QImage picture = quartered(QSize(64, 48));
    const QByteArray png = encoded(picture, "PNG");
    const QByteArray tiff = encoded(picture, "TIFF");
    QByteArray damaged;
    if (damage == QLatin1String("cut PNG")) {
        damaged = png.left(png.size() / 2);
    } else if (damage == QLatin1String("garbled PNG")) {
        damaged = png;
        // Skips the chunk's four-letter type, so that the offset used next counts from the start
        // of the compressed data.
        const qsizetype data = damaged.indexOf("IDAT") + 4;
        // Flipping bits with a value other than 0 is certain to change the byte. The chunk's
        // checksum covers the data and no longer matches either.
        damaged[data + 10] = char(damaged.at(data + 10) ^ 0x55);
    } else if (damage == QLatin1String("icon")) {
        damaged = iconHolding(png.left(png.size() / 2));
    } else if (damage == QLatin1String("cut TIFF")) {
        damaged = tiff.left(tiff.size() / 2);
    } else {
        damaged = tiff;
        // Bytes 4 to 7 of a TIFF hold the offset of its first directory. Setting it to the file's
        // size plus 4096 sends the decoder past the end.
        qToLittleEndian(quint32(damaged.size() + 4096), damaged.data() + 4); // the first directory's place
    }
    // All kinds get the same name, since the content picks the decoder.
    QVERIFY(drive.createFile("damaged.bmp", damaged));
    HostPictureLoader loader(drive.drives());

    // Both loads run inside one capture, so that output from either the shrunk or the whole decode
    // is caught.
    const QByteArray printed = standardErrorOf([&loader] {
        ignoreFailure(loader.load(QStringLiteral("C:\\damaged.bmp"), QSize(212, 155)));
        ignoreFailure(loader.load(QStringLiteral("C:\\damaged.bmp"), QSize()));
    });
    // Compares the captured bytes, not just their number, so that a failure shows what was
    // printed.
    QCOMPARE(printed, QByteArray());
}

// Written out in place of Qt Test's macro because the same program also serves as the child of
// decodeInChild().
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // The count is checked first, so argv[1] is read only if it exists. With other arguments the
    // tests run and Qt Test interprets them.
    if (argc == 3 && qstrcmp(argv[1], decodeInChildOption) == 0)
        return decodeAndReport(QFile::decodeName(argv[2]));
    TestPictureLoader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pictureloader.moc"
