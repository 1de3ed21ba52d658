// SPDX-License-Identifier: GPL-3.0-or-later

// Files anyone can drop into a folder the user browses, and a settings file that is not what it
// seems, tried through the real window: the program neither ends nor hangs, opens no file it was
// not asked to, keeps the picture it showed and keeps the settings file as it found it.
#include "DirListBox.h"
#include "FileListBox.h"
#include "FileWatch.h"
#include "Form3.h"
#include "HostilePictures.h"
#include "MainWindowFixture.h"
#include "PictureGate.h"
#include "Pictures.h"
#include "ResultText.h"
#include "Settings.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isKind(const QString& path, mode_t kind)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && (status.st_mode & S_IFMT) == kind;
}
} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void hostilePictureKeepsThePreview_data();
    void hostilePictureKeepsThePreview();
    void cameraPhotoIsShownAtTheFrameSize();
    void pipeInTheSettingsPlace();
    void linkedSettingsAreWrittenThrough();
    void sharedSettingsKeepEveryOtherLine();
};

void TestHostileFiles::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

void TestHostileFiles::hostilePictureKeepsThePreview_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("kind"); // self, outside, outside pipe, pipe in place, slow
    QTest::addColumn<bool>("previewShown");
    if (!QImageReader::supportedImageFormats().contains("svg"))
        QSKIP("the SVG image plugin is not installed (scripts/setup installs it)");
    QTest::newRow("SVG reading itself, as .jpg") << " *.jpg"
                                                 << "self" << true;
    QTest::newRow("SVG reading itself, as .jpeg") << " *.jpeg"
                                                  << "self" << false;
    QTest::newRow("SVG reading itself, as .bmp") << " *.bmp"
                                                 << "self" << true;
    QTest::newRow("SVG reading itself, as .ico") << " *.ico"
                                                 << "self" << false;
    QTest::newRow("SVG reading a picture elsewhere") << " *.jpg"
                                                     << "outside" << true;
    QTest::newRow("SVG reading a pipe elsewhere") << " *.jpg"
                                                  << "outside pipe" << false;
    QTest::newRow("a pipe put in a listed picture's place") << " *.jpg"
                                                            << "pipe in place" << true;
    QTest::newRow("a large, slow SVG") << " *.bmp"
                                       << "slow" << false;
}

void TestHostileFiles::hostilePictureKeepsThePreview()
{
    QFETCH(QString, filter);
    QFETCH(QString, kind);
    QFETCH(bool, previewShown);
    const QString extension = filter.trimmed().mid(1); // ".jpg"
    const QString good = QStringLiteral("good") + extension;
    const QString hostile = QStringLiteral("holiday") + extension;
    MainWindowFixture fixture;
    TestDrive& drive = fixture.env.drive;
    QVERIFY(writePicture(drive.host(good), QSize(8, 4), Qt::red, Qt::blue));
    QTemporaryDir outside;
    QVERIFY(writePicture(outside.filePath("secret.png"), QSize(8, 4), Qt::green, Qt::green));
    OpenWatch secretOpened(outside.filePath("secret.png"));
    QVERIFY(secretOpened.isValid());
    WatchedPipe outsidePipe(outside.filePath("pipe.png"));
    QVERIFY(outsidePipe.created());
    if (kind == QLatin1String("self"))
        QVERIFY(drive.createFile(hostile, HostilePictures::svgReferringTo(drive.host(hostile))));
    else if (kind == QLatin1String("outside"))
        QVERIFY(drive.createFile(hostile, HostilePictures::svgReferringTo(outside.filePath("secret.png"))));
    else if (kind == QLatin1String("outside pipe"))
        QVERIFY(drive.createFile(hostile, HostilePictures::svgReferringTo(outside.filePath("pipe.png"))));
    else if (kind == QLatin1String("slow"))
        QVERIFY(drive.createFile(hostile, HostilePictures::slowSvg()));
    else
        QVERIFY(writePicture(drive.host(hostile), QSize(8, 4), Qt::yellow, Qt::yellow));
    QVERIFY(fixture.startIn(QString(), filter));
    Form1& form = fixture.form();
    QCOMPARE(fixture.entries(), (QStringList{good, hostile}));
    form.Check1->setChecked(previewShown);

    QVERIFY(fixture.clickEntry(good));
    QLabel* image = form.form3().Image1;
    QTRY_COMPARE(image->pixmap().size(), QSize(8, 4)); // decoded off the window's thread
    const qint64 shown = image->pixmap().cacheKey();
    std::unique_ptr<WatchedPipe> pipeInPlace;
    if (kind == QLatin1String("pipe in place")) {
        QVERIFY(QFile::remove(drive.host(hostile)));
        pipeInPlace = std::make_unique<WatchedPipe>(drive.host(hostile));
        QVERIFY(pipeInPlace->created());
    }

    // By the keyboard, as a user going down the list would.
    QTest::keyClick(form.File1, Qt::Key_Down);
    QCOMPARE(form.File1->fileName(), hostile);
    QVERIFY(picturesSettled(form));
    QCOMPARE(image->pixmap().cacheKey(), shown);
    QVERIFY(!secretOpened.wasOpened());
    QVERIFY(!outsidePipe.wasOpened());
    if (pipeInPlace)
        QVERIFY(!pipeInPlace->wasOpened());

    // And it goes on answering: the good picture comes back when the user goes up again.
    QTest::keyClick(form.File1, Qt::Key_Up);
    QCOMPARE(form.File1->fileName(), good);
    QTRY_VERIFY(image->pixmap().cacheKey() != shown);
    const QColor corner = image->pixmap().toImage().pixelColor(0, 0); // JPEG is lossy
    QVERIFY2(corner.red() > 200 && corner.green() < 80 && corner.blue() < 80, qPrintable(corner.name()));
    QCOMPARE(form.form3().isVisible(), previewShown);
    form.close();
}

void TestHostileFiles::cameraPhotoIsShownAtTheFrameSize()
{
    // 36 megapixels, more than Qt decodes whole; a crafted header claiming 60000 x 60000 beside it.
    MainWindowFixture fixture;
    {
        QImage photo(7360, 4912, QImage::Format_RGB32);
        QVERIFY(!photo.isNull());
        photo.fill(Qt::red);
        QVERIFY(photo.save(fixture.env.drive.host("camera.jpg"), "JPEG", 80));
    }
    QByteArray small;
    QBuffer buffer(&small);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && QImage(8, 8, QImage::Format_RGB32).save(&buffer, "JPEG"));
    QVERIFY(fixture.env.drive.createFile("crafted.jpg", HostilePictures::withClaimedSize(small, 60000, 60000)));
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.jpg")));
    Form1& form = fixture.form();
    QCOMPARE(fixture.entries(), (QStringList{"camera.jpg", "crafted.jpg"}));
    form.Check1->setChecked(true);

    QVERIFY(fixture.clickEntry(QStringLiteral("camera.jpg")));
    QLabel* image = form.form3().Image1;
    QTRY_COMPARE(image->pixmap().size(), Form3::pictureSize(form.devicePixelRatioF()));
    QCOMPARE(image->pixmap().size(), QSize(212, 155)); // 3180 x 2325 twips at one pixel per 15
    const QColor middle = image->pixmap().toImage().pixelColor(106, 77);
    QVERIFY2(middle.red() > 200 && middle.green() < 80, qPrintable(middle.name()));
    const qint64 shown = image->pixmap().cacheKey();
    QVERIFY(fixture.clickEntry(QStringLiteral("crafted.jpg")));
    QVERIFY(picturesSettled(form));
    QCOMPARE(image->pixmap().cacheKey(), shown);
    form.close();
}

void TestHostileFiles::pipeInTheSettingsPlace()
{
    // A pipe where the settings file goes: the start does not wait for a writer, the defaults are
    // used, and the exit reports that it could not store, leaving the pipe.
    MainWindowFixture fixture;
    const QString file = fixture.env.settingsDir.filePath("Peltomark.conf");
    WatchedPipe pipe(file);
    QVERIFY(pipe.created());
    Form1& form = fixture.start();
    QCOMPARE(form.Combo1->currentText(), Settings::defaultFileType);
    fixture.env.messages.expect(MessageBox::Ok);
    form.close();
    QCOMPARE(fixture.env.messages.pending(), 0);
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    QCOMPARE(fixture.env.messages.shown().front().prompt,
             QStringLiteral("The settings LastDrive and LastFolder could not be stored: Path/File access error (") +
                 file + QStringLiteral(" is not a regular file)"));
    QVERIFY(!pipe.wasOpened());
    QVERIFY(isKind(file, S_IFIFO));
}

void TestHostileFiles::linkedSettingsAreWrittenThrough()
{
    // A link to a file elsewhere, as dotfile managers make: read at the start, written through at
    // the exit without a word, and still a link.
    MainWindowFixture fixture;
    QTemporaryDir elsewhere;
    const QString targetFile = elsewhere.filePath("shared.conf");
    {
        QFile out(targetFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[Quorvane]\nFileType=\" *.txt\"\n");
    }
    const QString file = fixture.env.settingsDir.filePath("Peltomark.conf");
    QVERIFY(QFile::link(targetFile, file));
    Form1& form = fixture.start();
    QCOMPARE(form.Combo1->currentText(), QStringLiteral(" *.txt"));
    form.close();
    QVERIFY(fixture.env.messages.shown().isEmpty());
    QCOMPARE(contentOf(targetFile), QByteArray("[Quorvane]\nFileType=\" *.txt\"\nLastDrive=c:\nLastFolder=C:\\\\\n"));
    QVERIFY(isKind(file, S_IFLNK));
    QCOMPARE(QFile::symLinkTarget(file), targetFile);
}

void TestHostileFiles::sharedSettingsKeepEveryOtherLine()
{
    // A file shared with other programs, edited by hand: comments, a blank line, a key written
    // twice. The exit changes the three keys of the program's section and nothing else.
    MainWindowFixture fixture;
    const QString file = fixture.env.settingsDir.filePath("Peltomark.conf");
    // What the exit must leave as it is, the program's first folder line among it.
    const QByteArray kept = "; Settings of the Peltomark programs\n"
                            "[Other]\n"
                            "Key=first\n"
                            "Key=second\n"
                            "\n"
                            "[Quorvane]\n"
                            "; what the user typed last\n"
                            "FileType=\" *.txt\"\n"
                            "LastFolder=C:\\\\Gone\n";
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(kept + "LastFolder=C:\\\\Gone\\\\Too ; the later one counts\n");
    }
    QVERIFY(fixture.env.drive.createFolder("Music"));
    Form1& form = fixture.start();
    QCOMPARE(form.Combo1->currentText(), QStringLiteral(" *.txt"));
    QCOMPARE(form.Dir1->setPath(TestDrive::drivePath("Music")), Result<>());
    form.close();
    QCOMPARE(fixture.env.messages.shown().size(), 0);
    QCOMPARE(QString::fromUtf8(contentOf(file)),
             QString::fromUtf8(kept + "LastFolder=C:\\\\Music ; the later one counts\n"
                                      "LastDrive=c:\n"));
}

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
