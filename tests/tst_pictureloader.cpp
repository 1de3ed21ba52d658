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

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <unistd.h>

Q_DECLARE_METATYPE(IconPicture)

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
    if (photo.isNull())
        return false;
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(photo.scanLine(y));
        random.fillRange(row, size.width());
    }
    QImageWriter writer(hostPath, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(true);
    return writer.write(photo);
}

// The colours of `quarters` by letter: A top left, B top right, C bottom left, D bottom right.
QColor quarterColour(QChar letter)
{
    const QColor colours[] = {quarters.topLeft, quarters.topRight, quarters.bottomLeft, quarters.bottomRight};
    return colours[letter.unicode() - 'A'];
}

// Whether the corners of `image`, `inset` pixels in, show the quarters `corners` names in the
// order top left, top right, bottom left, bottom right ("CADB").
bool showsCorners(const QImage& image, const QString& corners, int inset, int tolerance)
{
    const int right = image.width() - 1 - inset;
    const int bottom = image.height() - 1 - inset;
    const QPoint at[] = {QPoint(inset, inset), QPoint(right, inset), QPoint(inset, bottom), QPoint(right, bottom)};
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        const QColor expected = quarterColour(corners.at(i));
        if (!near(image.pixelColor(at[i]), expected, tolerance)) {
            qWarning("at %d,%d: %s, not %s", at[i].x(), at[i].y(), qPrintable(image.pixelColor(at[i]).name()),
                     qPrintable(expected.name()));
            all = false;
        }
    }
    return all;
}

// A smooth picture, as a photo of sky and skin or an editor's gradient is: the way image editors
// export it at high quality, 6000 x 4000 at 4:4:4 and quality 92 comes to a few hundred kilobytes.
QByteArray smoothPhoto(QSize size, const JpegMode& mode)
{
    return jpegOf(size, mode, [size](int y, uchar* rgb) {
        for (int x = 0; x < size.width(); ++x) {
            rgb[3 * x] = uchar(128 + 90 * std::sin(x / 1500.0) * std::cos(y / 1200.0));
            rgb[3 * x + 1] = uchar(128 + 80 * std::sin((x + y) / 2500.0));
            rgb[3 * x + 2] = uchar(60 + x * 120 / size.width());
        }
    });
}

// A bitmap of indexed colours whose table is cut short, as some writers leave it: OS/2's form
// (a 12-byte header, colours of 3 bytes, no count of them) or Windows' claiming more colours than
// lie before the pixels. The pixels start right after the table. The picture: colour 0 (red) in
// its left quarter, colour 2 (green) in its bottom quarter but for that, colour 1 (blue) elsewhere.
QByteArray shortTableBitmap(bool os2, QSize size, int bits, int colours)
{
    const int entry = os2 ? 3 : 4;
    const int headers = 14 + (os2 ? 12 : 40);
    const int stride = (size.width() * bits + 31) / 32 * 4;
    QByteArray bitmap(headers, '\0');
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    qToLittleEndian(quint32(headers + entry * colours + stride * size.height()), bitmap.data() + 2);
    qToLittleEndian(quint32(headers + entry * colours), bitmap.data() + 10);
    if (os2) {
        qToLittleEndian(quint32(12), bitmap.data() + 14);
        qToLittleEndian(quint16(size.width()), bitmap.data() + 18);
        qToLittleEndian(quint16(size.height()), bitmap.data() + 20);
        qToLittleEndian(quint16(1), bitmap.data() + 22);
        qToLittleEndian(quint16(bits), bitmap.data() + 24);
    } else {
        qToLittleEndian(quint32(40), bitmap.data() + 14);
        qToLittleEndian(qint32(size.width()), bitmap.data() + 18);
        qToLittleEndian(qint32(size.height()), bitmap.data() + 22);
        qToLittleEndian(quint16(1), bitmap.data() + 26);
        qToLittleEndian(quint16(bits), bitmap.data() + 28);
        qToLittleEndian(quint32(1u << bits), bitmap.data() + 46); // claims a full table
    }
    for (int i = 0; i < colours; ++i) {
        const QColor colour = i == 0   ? QColor(Qt::red)
                              : i == 1 ? QColor(Qt::blue)
                              : i == 2 ? QColor(Qt::green)
                                       : QColor(Qt::gray);
        bitmap += char(colour.blue());
        bitmap += char(colour.green());
        bitmap += char(colour.red());
        if (entry == 4)
            bitmap += '\0';
    }
    for (int stored = 0; stored < size.height(); ++stored) {
        const int y = size.height() - 1 - stored; // bottom-up
        QByteArray row(stride, '\0');
        for (int x = 0; x < size.width(); ++x) {
            const int index = x < size.width() / 4 ? 0 : y >= size.height() * 3 / 4 ? 2 : 1;
            if (bits == 8)
                row[x] = char(index);
            else
                row[x / 2] = char(row.at(x / 2) | (x % 2 ? index : index << 4));
        }
        bitmap += row;
    }
    return bitmap;
}

// An uncompressed TIFF of `quarters` at 16 bits a sample, each colour in a plane of its own (as
// scanners and scientific cameras write them) or the three together.
QByteArray sixteenBitTiff(QSize size, bool planes)
{
    const int w = size.width();
    const int h = size.height();
    QByteArray pixels;
    const auto sample = [&](int x, int y, int channel) {
        const QColor c = quarters.at(size, x, y);
        const int value = (channel == 0 ? c.red() : channel == 1 ? c.green() : c.blue()) * 257;
        pixels += char(value >> 8);
        pixels += char(value & 0xFF);
    };
    for (int plane = 0; plane < (planes ? 3 : 1); ++plane) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int channel = planes ? plane : 0; channel < (planes ? plane + 1 : 3); ++channel)
                    sample(x, y, channel);
            }
        }
    }
    const qint64 planeBytes = qint64(w) * h * 2;
    const quint32 directory = quint32(8 + pixels.size());
    QByteArray tiff("MM\0\x2a", 4);
    QByteArray word(4, '\0');
    qToBigEndian(directory, word.data());
    tiff += word + pixels;
    const quint32 extra = directory + 2 + 10 * 12 + 4; // after the directory: the arrays
    QByteArray arrays;
    const auto shortArray = [&](std::initializer_list<quint16> values) {
        const quint32 at = extra + quint32(arrays.size());
        for (quint16 v : values) {
            arrays += char(v >> 8);
            arrays += char(v & 0xFF);
        }
        return at;
    };
    const auto longArray = [&](std::initializer_list<quint32> values) {
        const quint32 at = extra + quint32(arrays.size());
        for (quint32 v : values) {
            QByteArray b(4, '\0');
            qToBigEndian(v, b.data());
            arrays += b;
        }
        return at;
    };
    struct Entry {
        quint16 tag, type;
        quint32 count, value; // a SHORT value in the upper half
    };
    const quint32 bits = shortArray({16, 16, 16});
    const quint32 offsets = planes ? longArray({8, quint32(8 + planeBytes), quint32(8 + 2 * planeBytes)}) : 8;
    const quint32 counts =
        planes ? longArray({quint32(planeBytes), quint32(planeBytes), quint32(planeBytes)}) : quint32(3 * planeBytes);
    const Entry entries[] = {
        {256, 4, 1, quint32(w)},
        {257, 4, 1, quint32(h)},
        {258, 3, 3, bits},
        {259, 3, 1, 1u << 16}, // no compression
        {262, 3, 1, 2u << 16}, // RGB
        {273, 4, planes ? 3u : 1u, offsets},
        {277, 3, 1, 3u << 16},
        {278, 4, 1, quint32(h)},
        {279, 4, planes ? 3u : 1u, counts},
        {284, 3, 1, (planes ? 2u : 1u) << 16},
    };
    QByteArray ifd(2, '\0');
    qToBigEndian(quint16(std::size(entries)), ifd.data());
    for (const Entry& e : entries) {
        QByteArray b(12, '\0');
        qToBigEndian(e.tag, b.data());
        qToBigEndian(e.type, b.data() + 2);
        qToBigEndian(e.count, b.data() + 4);
        qToBigEndian(e.value, b.data() + 8);
        ifd += b;
    }
    return tiff + ifd + QByteArray(4, '\0') + arrays;
}
} // namespace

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
    void showsUpright_data();
    void showsUpright();
    void iconShowsItsBestPicture_data();
    void iconShowsItsBestPicture();
    void bitmapPixelsStartAtTheirOffset_data();
    void bitmapPixelsStartAtTheirOffset();
    void formatIsTakenFromTheContent_data();
    void formatIsTakenFromTheContent();
    void oneBitPicturesShrinkToGrey_data();
    void oneBitPicturesShrinkToGrey();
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
    QTest::newRow("50 megapixels in a file of 20 MB") << "claim 50 MP in 20 MB" << true << 300;
    QTest::newRow("a camera's 24-megapixel progressive JPEG") << "camera" << true << 128;
    // 6000 x 4000 at 4:4:4 keeps 144 MB of coefficients; its file of 623 KB, at 128 MiB and 8
    // bytes a byte of file, would be allowed 139 MB.
    QTest::newRow("an editor's 24-megapixel progressive 4:4:4 JPEG at quality 92") << "editor" << true << 200;
    // The line: a bit for each of its 8 x 8 blocks. 6000 x 4000 at 4:4:4 is 750 x 500 blocks
    // three times over, 1,125,000 bits: 140,625 bytes after the first scan's header.
    QTest::newRow("24 MP at 4:4:4 holding a bit a block") << "line 140625" << true << 200;
    QTest::newRow("24 MP at 4:4:4 a byte short of a bit a block") << "line 140624" << false << 64;
    // 10000 x 10000 at 4:4:4: 600 MB of coefficients, 4,687,500 blocks in 585,938 bytes.
    QTest::newRow("100 MP at 4:4:4 holding a bit a block") << "100 MP" << true << 640;
    // 2048 blocks across, each block 3 x 128 bytes of coefficients and 4 decoded at an eighth,
    // and the frame's 131,440: 1351 rows of blocks (16384 x 10808) come to 1,073,668,464 bytes,
    // within 1 GiB; 1352 rows (10816) to 1,074,463,088, past it.
    QTest::newRow("16384 x 10808 at 4:4:4, within the ceiling") << "ceiling 10808" << true << 1100;
    QTest::newRow("16384 x 10816 at 4:4:4, past the ceiling") << "ceiling 10816" << false << 64;
    // Arithmetic coding can spend less than a bit on a block: its claim stays bound by its size.
    QTest::newRow("24 MP at 4:4:4 coded arithmetically, a bit a block") << "arithmetic" << false << 64;
    // An interlaced PNG is held whole, 8192 x 4096 x 4 bytes (128 MiB), and shrunk into 212 x
    // 155 x 36 bytes: 1,182,960 bytes past the base, which 147,870 bytes of file allow at 8 a byte.
    QTest::newRow("interlaced PNG of 128 MiB in 147,870 bytes") << "interlaced 147870" << true << 200;
    QTest::newRow("interlaced PNG of 128 MiB in 147,869 bytes") << "interlaced 147869" << false << 64;
    // 2.7 GB of pixels in 2.6 MB, shrunk a row at a time.
    QTest::newRow("black PNG of 30000 x 30000") << "black PNG" << true << 64;
    // 147 MB, read a band at a time.
    QTest::newRow("bitmap of 7000 x 7000") << "bitmap" << true << 64;
}

void TestPictureLoader::decodeStaysWithinItsBudget()
{
    QFETCH(QString, kind);
    QFETCH(bool, shown);
    QFETCH(int, mostMiB);
    TestDrive drive;
    const QString host = drive.host("picture");
    const QString count = kind.section(QLatin1Char(' '), -1);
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
    else if (kind == QLatin1String("editor"))
        QVERIFY(drive.createFile("picture", smoothPhoto(QSize(6000, 4000), JpegMode{})));
    else if (kind.startsWith(QLatin1String("line")))
        QVERIFY(drive.createFile("picture", HostilePictures::jpegClaiming(QSize(6000, 4000), count.toLongLong())));
    else if (kind == QLatin1String("100 MP"))
        QVERIFY(drive.createFile("picture", HostilePictures::jpegClaiming(QSize(10000, 10000), 585938)));
    else if (kind.startsWith(QLatin1String("ceiling")))
        QVERIFY(
            drive.createFile("picture", HostilePictures::jpegClaiming(QSize(16384, count.toInt()),
                                                                      (3 * 2048 * count.toLongLong() / 8 + 7) / 8)));
    else if (kind == QLatin1String("arithmetic"))
        QVERIFY(drive.createFile(
            "picture", HostilePictures::jpegClaiming(QSize(6000, 4000), 140625, JpegMode{92, true, true, true})));
    else if (kind.startsWith(QLatin1String("interlaced")))
        QVERIFY(HostilePictures::writeBlackPng(host, 8192, 4096, true, count.toLongLong()));
    else if (kind == QLatin1String("black PNG"))
        QVERIFY(HostilePictures::writeBlackPng(host, 30000, 30000));
    else
        QVERIFY(writeLargeBitmap(host, QSize(7000, 7000), quarters));
    const qint64 fileSize = QFileInfo(host).size();

    const ChildDecode decode = decodeInChild(host);
    QVERIFY2(decode.finished, "the child did not report");
    QVERIFY2(
        decode.grew <= mostMiB * mebibyte,
        qPrintable(QStringLiteral("the decode of %1 bytes took %2 MiB").arg(fileSize).arg(decode.grew / mebibyte)));
    QCOMPARE(decode.shown, shown);
}

void TestPictureLoader::showsUpright_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("orientation"); // EXIF's value; TIFF's rows write theirs through Qt
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QString>("corners"); // the stored quarters A B / C D seen at top left, top right, ...
    const QSize wide(64, 32);
    const QSize tall(32, 64);
    QTest::newRow("JPEG 1: as stored") << QByteArray("JPEG") << 1 << wide << QSize() << wide << "ABCD";
    QTest::newRow("JPEG 2: mirrored") << QByteArray("JPEG") << 2 << wide << QSize() << wide << "BADC";
    QTest::newRow("JPEG 3: turned a half") << QByteArray("JPEG") << 3 << wide << QSize() << wide << "DCBA";
    QTest::newRow("JPEG 4: upside down") << QByteArray("JPEG") << 4 << wide << QSize() << wide << "CDAB";
    QTest::newRow("JPEG 5: along the diagonal") << QByteArray("JPEG") << 5 << wide << QSize() << tall << "ACBD";
    QTest::newRow("JPEG 6: a quarter clockwise") << QByteArray("JPEG") << 6 << wide << QSize() << tall << "CADB";
    QTest::newRow("JPEG 7: along the other diagonal") << QByteArray("JPEG") << 7 << wide << QSize() << tall << "DBCA";
    QTest::newRow("JPEG 8: a quarter anticlockwise") << QByteArray("JPEG") << 8 << wide << QSize() << tall << "BDAC";
    QTest::newRow("JPEG, no such orientation") << QByteArray("JPEG") << 9 << wide << QSize() << wide << "ABCD";
    // A portrait photo shrunk at decoding: asked for at the frame's size once turned.
    QTest::newRow("JPEG 6, shrunk to the frame")
        << QByteArray("JPEG") << 6 << QSize(800, 400) << QSize(212, 155) << QSize(212, 155) << "CADB";
    QTest::newRow("JPEG 8, taller than the frame")
        << QByteArray("JPEG") << 8 << QSize(400, 100) << QSize(212, 155) << QSize(100, 155) << "BDAC";
    QTest::newRow("PNG 6") << QByteArray("PNG") << 6 << wide << QSize() << tall << "CADB";
    QTest::newRow("PNG 7, shrunk to the frame")
        << QByteArray("PNG") << 7 << QSize(800, 400) << QSize(212, 155) << QSize(212, 155) << "DBCA";
    QTest::newRow("TIFF 6") << QByteArray("TIFF") << 6 << wide << QSize() << tall << "CADB";
    QTest::newRow("TIFF 8, shrunk to the frame")
        << QByteArray("TIFF") << 8 << QSize(800, 400) << QSize(212, 155) << QSize(212, 155) << "BDAC";
}

void TestPictureLoader::showsUpright()
{
    QFETCH(QByteArray, format);
    QFETCH(int, orientation);
    QFETCH(QSize, stored);
    QFETCH(QSize, frame);
    QFETCH(QSize, shown);
    QFETCH(QString, corners);
    if (format == "TIFF" && !QImageReader::supportedImageFormats().contains("tiff"))
        QSKIP("the TIFF image plugin is not installed (scripts/setup installs it)");
    TestDrive drive;
    const QImage picture = quartered(stored);
    QByteArray bytes;
    if (format == "JPEG") {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(95);
        QVERIFY(writer.write(picture));
        bytes = jpegWithOrientation(bytes, orientation);
    } else if (format == "PNG") {
        bytes = pngWithOrientation(encoded(picture, "PNG"), orientation);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        writer.setTransformation(orientation == 6 ? QImageIOHandler::TransformationRotate90
                                                  : QImageIOHandler::TransformationRotate270);
        QVERIFY(writer.write(picture));
    }
    QVERIFY(drive.createFile("photo.jpg", bytes));
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(QStringLiteral("C:\\photo.jpg"), frame);
    QVERIFY(loaded);
    QCOMPARE(loaded->size(), shown);
    QVERIFY(showsCorners(*loaded, corners, 2, format == "JPEG" ? 40 : 2));
}

void TestPictureLoader::iconShowsItsBestPicture_data()
{
    QTest::addColumn<QList<IconPicture>>("pictures");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QColor>("colour");
    const QColor red(Qt::red), green(Qt::green), blue(Qt::blue);
    QTest::newRow("16, 32 and 48, the smallest first")
        << QList<IconPicture>{{QSize(16, 16), red}, {QSize(32, 32), green}, {QSize(48, 48), blue}} << QSize(48, 48)
        << blue;
    QTest::newRow("the largest in the middle")
        << QList<IconPicture>{{QSize(16, 16), red}, {QSize(48, 48), blue}, {QSize(32, 32), green}} << QSize(48, 48)
        << blue;
    QTest::newRow("one size, 8 bits before 32")
        << QList<IconPicture>{{QSize(32, 32), red, 8}, {QSize(32, 32), green, 32}} << QSize(32, 32) << green;
    QTest::newRow("one size, 32 bits before 8")
        << QList<IconPicture>{{QSize(32, 32), green, 32}, {QSize(32, 32), red, 8}} << QSize(32, 32) << green;
    QTest::newRow("a large PNG after a small bitmap")
        << QList<IconPicture>{{QSize(16, 16), red}, {QSize(256, 256), green, 32, true}} << QSize(256, 256) << green;
    // The directory gives sizes up to 255; 0 stands for 256, the bitmap's own size.
    QTest::newRow("a bitmap of 256, listed as 0")
        << QList<IconPicture>{{QSize(48, 48), red}, {QSize(256, 256), green}} << QSize(256, 256) << green;
    QTest::newRow("a bitmap larger than the PNG before it")
        << QList<IconPicture>{{QSize(16, 16), red, 32, true}, {QSize(48, 48), blue}} << QSize(48, 48) << blue;
}

void TestPictureLoader::iconShowsItsBestPicture()
{
    QFETCH(QList<IconPicture>, pictures);
    QFETCH(QSize, shown);
    QFETCH(QColor, colour);
    TestDrive drive;
    QVERIFY(drive.createFile("app.ico", iconOf(pictures)));
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(QStringLiteral("C:\\app.ico"), QSize());
    QVERIFY(loaded);
    QCOMPARE(loaded->size(), shown);
    QCOMPARE(loaded->pixelColor(shown.width() / 2, shown.height() / 2), colour);
    // In the preview's frame it is the one stretched.
    const auto framed = loader.load(QStringLiteral("C:\\app.ico"), QSize(212, 155));
    QVERIFY(framed);
    QCOMPARE(framed->pixelColor(framed->width() / 2, framed->height() / 2), colour);
}

void TestPictureLoader::bitmapPixelsStartAtTheirOffset_data()
{
    QTest::addColumn<bool>("os2");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("colours"); // in the table
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("OS/2, 8 bits, 252 colours") << true << 8 << 252 << QSize(64, 16) << QSize();
    QTest::newRow("OS/2, 8 bits, a full table") << true << 8 << 256 << QSize(64, 16) << QSize();
    QTest::newRow("OS/2, 4 bits, 14 colours") << true << 4 << 14 << QSize(64, 16) << QSize();
    QTest::newRow("Windows, claims 256 colours, holds 3") << false << 8 << 3 << QSize(64, 16) << QSize();
    QTest::newRow("OS/2, 252 colours, shrunk a band at a time")
        << true << 8 << 252 << QSize(1200, 800) << QSize(212, 155);
}

void TestPictureLoader::bitmapPixelsStartAtTheirOffset()
{
    QFETCH(bool, os2);
    QFETCH(int, bits);
    QFETCH(int, colours);
    QFETCH(QSize, size);
    QFETCH(QSize, frame);
    TestDrive drive;
    QVERIFY(drive.createFile("scan.bmp", shortTableBitmap(os2, size, bits, colours)));
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(QStringLiteral("C:\\scan.bmp"), frame);
    QVERIFY(loaded);
    const QImage image = *loaded;
    QCOMPARE(image.size(), frame.isValid() ? frame : size);
    // Red in the left quarter, green along the bottom, blue elsewhere: a picture read late has
    // its red strip wrapped round to the right edge.
    const int right = image.width() - 2;
    const int bottom = image.height() - 2;
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(image.pixelColor(1, bottom), QColor(Qt::red));
    QCOMPARE(image.pixelColor(image.width() / 4 + 2, 1), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(right, 1), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(right, bottom), QColor(Qt::green));
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::blue));
}

void TestPictureLoader::formatIsTakenFromTheContent_data()
{
    // Every file is named "picture.jpg": what it holds decides whether it is a picture.
    QTest::addColumn<QByteArray>("format"); // Qt's writer's, or a file of the test's own
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("tolerance");
    for (const char* format : {"PNG", "JPEG", "BMP", "ICO", "TIFF", "WEBP", "XPM", "PPM"})
        QTest::newRow(format) << QByteArray(format) << true
                              << (qstrcmp(format, "JPEG") && qstrcmp(format, "WEBP") ? 0 : 40);
    // Grey and black-and-white formats, of a black-and-white picture.
    for (const char* format : {"PGM", "PBM", "XBM"})
        QTest::newRow(format) << QByteArray(format) << true << 0;
    QTest::newRow("GIF") << QByteArray("GIF") << true << 0;               // Qt writes none
    QTest::newRow("TGA, uncompressed") << QByteArray("TGA") << true << 0; // begins as an icon does
    QTest::newRow("TIFF of 16-bit RGB") << QByteArray("TIFF 16") << true << 2;
    // Qt's reader takes the first plane for the whole picture and shows noise.
    QTest::newRow("TIFF of 16-bit RGB in planes") << QByteArray("TIFF 16 planes") << false << 0;
    // Its decoder hands embedded data to whichever plugin claims it.
    QTest::newRow("ICNS") << QByteArray("ICNS") << false << 0;
    // Two bytes of header: any file that begins with two zeros could be one.
    QTest::newRow("WBMP") << QByteArray("WBMP") << false << 0;
}

void TestPictureLoader::formatIsTakenFromTheContent()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, shown);
    QFETCH(int, tolerance);
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    for (const char* plugin : {"tiff", "webp", "tga", "icns", "wbmp"}) {
        if (format.toLower().startsWith(plugin) && !installed.contains(plugin))
            QSKIP("the image plugins are not all installed (scripts/setup installs them)");
    }
    const QSize size(8, 6);
    const bool blackAndWhite = format == "PGM" || format == "PBM" || format == "XBM";
    const Quarters colours = blackAndWhite ? Quarters{Qt::black, Qt::white, Qt::white, Qt::black} : quarters;
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, colours.at(size, x, y));
    }
    QByteArray bytes;
    QSize expected = size;
    if (format == "GIF") {
        // 2 x 2, a colour table of the four quarters' colours, one pixel each.
        bytes = QByteArray::fromHex("47494638396102000200810000c81e28143cdc1eb43ce6dc282c00000000020002000002034434"
                                    "05003b");
        expected = QSize(2, 2);
    } else if (format == "TGA") {
        // 2 x 2, 24 bits, rows from the top, and TGA 2's footer.
        bytes = QByteArray::fromHex("000002000000000000000000020002001820281ec8dc3c143cb41e28dce6000000000000000054"
                                    "525545564953494f4e2d5846494c452e00");
        expected = QSize(2, 2);
    } else if (format.startsWith("TIFF 16")) {
        bytes = sixteenBitTiff(size, format.endsWith("planes"));
    } else if (format == "ICNS") {
        bytes = encoded(quartered(QSize(32, 32), QImage::Format_ARGB32), "ICNS");
    } else {
        bytes = encoded(picture, format.constData());
    }
    QVERIFY(!bytes.isEmpty());
    TestDrive drive;
    QVERIFY(drive.createFile("picture.jpg", bytes));
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(QStringLiteral("C:\\picture.jpg"), QSize());
    QCOMPARE(bool(loaded), shown);
    if (!shown) {
        QCOMPARE(errorNumberOf(loaded), ErrorNumber::InvalidPicture);
        return;
    }
    QCOMPARE(loaded->size(), expected);
    const int right = expected.width() - 1;
    const int bottom = expected.height() - 1;
    for (const QPoint at : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
        const QColor wanted = colours.at(expected, at.x(), at.y());
        QVERIFY2(near(loaded->pixelColor(at), wanted, tolerance),
                 qPrintable(QStringLiteral("at %1,%2: %3, not %4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(loaded->pixelColor(at).name(), wanted.name())));
    }
}

void TestPictureLoader::oneBitPicturesShrinkToGrey_data()
{
    QTest::addColumn<QByteArray>("format");
    // A fax page, scanned text: one-bit pictures shrunk by picking pixels turn to stripes.
    QTest::newRow("one-bit TIFF under a bitmap's name") << QByteArray("TIFF");
    QTest::newRow("PBM") << QByteArray("PBM");
    QTest::newRow("one-bit bitmap") << QByteArray("BMP");
}

void TestPictureLoader::oneBitPicturesShrinkToGrey()
{
    QFETCH(QByteArray, format);
    if (format == "TIFF" && !QImageReader::supportedImageFormats().contains("tiff"))
        QSKIP("the TIFF image plugin is not installed (scripts/setup installs it)");
    // Black and white rows in turn, four times the frame's size: every pixel shown stands for
    // two black rows and two white ones.
    QImage page(848, 620, QImage::Format_Mono);
    page.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < page.height(); ++y)
        std::memset(page.scanLine(y), y % 2 ? 0xFF : 0x00, page.bytesPerLine());
    TestDrive drive;
    QVERIFY(drive.createFile("fax.bmp", encoded(page, format.constData())));
    HostPictureLoader loader(drive.drives());

    const auto loaded = loader.load(QStringLiteral("C:\\fax.bmp"), QSize(212, 155));
    QVERIFY(loaded);
    QCOMPARE(loaded->size(), QSize(212, 155));
    for (int y = 0; y < loaded->height(); ++y) {
        for (int x = 0; x < loaded->width(); ++x) {
            if (!near(loaded->pixelColor(x, y), QColor(128, 128, 128), 1))
                QFAIL(qPrintable(QStringLiteral("at %1,%2: %3").arg(x).arg(y).arg(loaded->pixelColor(x, y).name())));
        }
    }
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
