// SPDX-License-Identifier: GPL-3.0-or-later

// The Preview window: created on first reference, placed beside the main window, shown and
// hidden by "Preview Images" and by minimising the main window; the clicked picture decoded off
// the window's thread, a newer click winning, and a picture of any size filling the frame.
#include "FileListBox.h"
#include "Form2.h"
#include "Form3.h"
#include "HostilePictures.h"
#include "LyingVolume.h"
#include "MainWindowFixture.h"
#include "PictureGate.h"
#include "Pictures.h"
#include "Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QWindow>
#include <QtTest>

namespace {
// Starts at the root of drive C on one picture, a.jpg, 8 by 4; false when it cannot.
[[nodiscard]] bool startOnPicture(MainWindowFixture& fixture)
{
    return writePicture(fixture.env.drive.host("a.jpg"), QSize(8, 4), Qt::red, Qt::blue) &&
           fixture.startIn(QString(), QStringLiteral(" *.jpg"));
}

const Quarters quarters{Qt::red, Qt::blue, Qt::green, Qt::yellow};

// Whether `colour` is `expected` give or take a little (JPEG, averaging at the quarters' edges).
bool near(QColor colour, QColor expected)
{
    return qAbs(colour.red() - expected.red()) < 40 && qAbs(colour.green() - expected.green()) < 40 &&
           qAbs(colour.blue() - expected.blue()) < 40;
}

// Notes, when the window gets to it, whether the Preview window held a picture by then.
class AnswerProbe : public QObject {
public:
    static inline const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    explicit AnswerProbe(Form1& form)
        : m_form(form)
    {
        form.installEventFilter(this);
        QCoreApplication::postEvent(&form, new QEvent(type));
    }
    bool answered = false;
    bool pictureByThen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_form || event->type() != type)
            return false;
        answered = true;
        pictureByThen = m_form.form3Exists() && !m_form.form3().Image1->pixmap().isNull();
        return true;
    }

private:
    Form1& m_form;
};
} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void tickingFirstOpensAnEmptyWindowBeside();
    void clickedPictureShowsWhenTickedLater();
    void closeBoxUnticksAndDestroys();
    void showingAgainDoesNotMove();
    void minimiseHidesAndRestoreShows();
    void minimiseWhileUntickedKeepsItHidden();
    void pictureIsStretchedToTheFrame();
    void portraitPhotoIsShownUpright();
    void largeBitmapFillsTheFrame_data();
    void largeBitmapFillsTheFrame();
    void windowAnswersWhileAPictureDecodes();
    void newerClickWins_data();
    void newerClickWins();
    void blockedReadHoldsNeitherWindowNorExit_data();
    void blockedReadHoldsNeitherWindowNorExit();
};

void TestPreview::tickingFirstOpensAnEmptyWindowBeside()
{
    MainWindowFixture fixture;
    Form1& form = fixture.start();
    QVERIFY(!form.form3Exists());
    QTest::mouseClick(form.Check1, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    QVERIFY(form.Check1->isChecked());
    QVERIFY(form.form3Exists());
    Form3& preview = form.form3();
    QVERIFY(preview.isVisible());
    QCOMPARE(preview.windowTitle(), QStringLiteral("Preview"));
    QCOMPARE(preview.size(), QSize(225, 170)); // 3375 x 2550 twips
    QCOMPARE(preview.minimumSize(), preview.maximumSize());
    QVERIFY(!(preview.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(preview.Image1->pixmap().isNull());
    QCOMPARE(preview.Image1->toolTip(), QStringLiteral(" Double Click on filename to see preview "));
    const QRect main = form.frameGeometry();
    QCOMPARE(preview.frameGeometry().topLeft(), QPoint(main.left() + main.width(), main.top()));
    form.close();
}

void TestPreview::clickedPictureShowsWhenTickedLater()
{
    MainWindowFixture fixture;
    QVERIFY(startOnPicture(fixture));
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("a.jpg")));
    QVERIFY(form.form3Exists());
    QTRY_COMPARE(form.form3().Image1->pixmap().size(), QSize(8, 4));
    QVERIFY(!form.form3().isVisible());
    form.Check1->setChecked(true);
    QVERIFY(form.form3().isVisible());
    QCOMPARE(form.form3().Image1->pixmap().size(), QSize(8, 4));
    form.close();
}

void TestPreview::closeBoxUnticksAndDestroys()
{
    MainWindowFixture fixture;
    QVERIFY(startOnPicture(fixture));
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("a.jpg")));
    QTRY_VERIFY(!form.form3().Image1->pixmap().isNull());
    form.Check1->setChecked(true);
    QPointer<Form3> first = &form.form3();
    first->windowHandle()->close(); // the close box
    QVERIFY(!form.Check1->isChecked());
    QVERIFY(!form.form3Exists());
    QTRY_VERIFY(first.isNull());

    form.move(form.pos() + QPoint(30, 20));
    form.Check1->setChecked(true);
    Form3& second = form.form3();
    QVERIFY(second.isVisible());
    QVERIFY(second.Image1->pixmap().isNull()); // a new, empty window
    const QRect main = form.frameGeometry();
    QCOMPARE(second.frameGeometry().topLeft(), QPoint(main.left() + main.width(), main.top()));
    form.close();
}

void TestPreview::showingAgainDoesNotMove()
{
    MainWindowFixture fixture;
    Form1& form = fixture.start();
    form.Check1->setChecked(true);
    const QPoint placed = form.form3().pos();
    form.move(form.pos() + QPoint(40, 40));
    form.Check1->setChecked(false);
    QVERIFY(form.form3Exists() && !form.form3().isVisible());
    form.Check1->setChecked(true);
    QCOMPARE(form.form3().pos(), placed);
    form.close();
}

void TestPreview::minimiseHidesAndRestoreShows()
{
    MainWindowFixture fixture;
    QVERIFY(startOnPicture(fixture));
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("a.jpg")));
    QTRY_COMPARE(form.form3().Image1->pixmap().size(), QSize(8, 4));
    form.Check1->setChecked(true);
    form.form2().showDialog();
    QVERIFY(form.form2Exists());

    form.setWindowState(Qt::WindowMinimized);
    QVERIFY(!form.form2Exists()); // the dialog is closed first
    QVERIFY(!form.form3().isVisible());
    form.setWindowState(Qt::WindowNoState);
    QVERIFY(form.form3().isVisible());
    QCOMPARE(form.form3().Image1->pixmap().size(), QSize(8, 4));
    QVERIFY(!form.form2Exists()); // not reopened
    form.close();
}

void TestPreview::minimiseWhileUntickedKeepsItHidden()
{
    MainWindowFixture fixture;
    Form1& form = fixture.start();
    form.setWindowState(Qt::WindowMinimized);
    QVERIFY(form.form3Exists()); // hiding an absent window creates it, hidden
    QVERIFY(!form.form3().isVisible());
    form.setWindowState(Qt::WindowNoState);
    QVERIFY(!form.form3().isVisible());
    form.close();
}

void TestPreview::pictureIsStretchedToTheFrame()
{
    MainWindowFixture fixture;
    QVERIFY(startOnPicture(fixture));
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("a.jpg")));
    form.Check1->setChecked(true);
    QLabel* image = form.form3().Image1;
    QTRY_VERIFY(!image->pixmap().isNull());
    QCOMPARE(image->geometry(), QRect(6, 6, 212, 155)); // 90, 90, 3180 x 2325 twips
    const QImage shown = image->grab().toImage();
    const int inset = 3; // inside the border, clear of the JPEG's blurred middle
    const QColor topLeft = shown.pixelColor(inset, inset);
    const QColor bottomRight = shown.pixelColor(shown.width() - 1 - inset, shown.height() - 1 - inset);
    QVERIFY2(topLeft.red() > 200 && topLeft.blue() < 80, qPrintable(topLeft.name()));
    QVERIFY2(bottomRight.blue() > 200 && bottomRight.red() < 80, qPrintable(bottomRight.name()));
    form.close();
}

void TestPreview::portraitPhotoIsShownUpright()
{
    // As a phone stores a portrait photo: on its side, red on the left and blue on the right,
    // with the orientation that turns it a quarter clockwise.
    MainWindowFixture fixture;
    const QString stored = fixture.env.drive.host("sideways.jpg");
    QVERIFY(writePicture(stored, QSize(400, 300), Qt::red, Qt::blue));
    QVERIFY(fixture.env.drive.createFile("portrait.jpg",
                                         jpegWithOrientation(fixture.env.drive.content("sideways.jpg"), 6)));
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.jpg")));
    Form1& form = fixture.form();
    form.Check1->setChecked(true);
    QVERIFY(fixture.clickEntry(QStringLiteral("portrait.jpg")));
    QLabel* image = form.form3().Image1;
    QTRY_VERIFY(!image->pixmap().isNull());
    const QImage shown = image->grab().toImage();
    // Upright, the left of the stored picture is at the top.
    for (const QPoint at : {QPoint(5, 5), QPoint(shown.width() - 6, 5)})
        QVERIFY2(near(shown.pixelColor(at), Qt::red), qPrintable(shown.pixelColor(at).name()));
    for (const QPoint at : {QPoint(5, shown.height() - 6), QPoint(shown.width() - 6, shown.height() - 6)})
        QVERIFY2(near(shown.pixelColor(at), Qt::blue), qPrintable(shown.pixelColor(at).name()));
    form.close();
}

void TestPreview::largeBitmapFillsTheFrame_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("topDown");
    // 147 MB on disk, 196 MB decoded whole: past what Qt decodes in one image.
    QTest::newRow("7000 x 7000, rows bottom-up") << QSize(7000, 7000) << false;
    QTest::newRow("9000 x 4000, rows top-down") << QSize(9000, 4000) << true;
}

void TestPreview::largeBitmapFillsTheFrame()
{
    QFETCH(QSize, size);
    QFETCH(bool, topDown);
    MainWindowFixture fixture;
    QVERIFY(writeLargeBitmap(fixture.env.drive.host("scan.bmp"), size, quarters, topDown));
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.bmp")));
    Form1& form = fixture.form();
    form.Check1->setChecked(true);
    QVERIFY(fixture.clickEntry(QStringLiteral("scan.bmp")));
    QLabel* image = form.form3().Image1;
    QTRY_VERIFY_WITH_TIMEOUT(!image->pixmap().isNull(), 30000);
    const QImage shown = image->grab().toImage();
    QCOMPARE(shown.size(), QSize(212, 155));
    // Each quarter's colour right inside the frame's border, in its corner.
    const int inset = 3;
    const int right = shown.width() - 1 - inset;
    const int bottom = shown.height() - 1 - inset;
    for (const QPoint at : {QPoint(inset, inset), QPoint(right, inset), QPoint(inset, bottom), QPoint(right, bottom)}) {
        const QColor expected = quarters.at(shown.size(), at.x(), at.y());
        QVERIFY2(near(shown.pixelColor(at), expected),
                 qPrintable(QStringLiteral("at %1,%2: %3, not %4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(shown.pixelColor(at).name(), expected.name())));
    }
    form.close();
}

void TestPreview::windowAnswersWhileAPictureDecodes()
{
    // 30000 x 30000 black pixels in 2.6 MB: seconds of decoding. A bitmap's name does not make it
    // one; what the file holds decides.
    MainWindowFixture fixture;
    TestDrive& drive = fixture.env.drive;
    QVERIFY(HostilePictures::writeBlackPng(drive.host("bomb.bmp"), 30000, 30000));
    QVERIFY(writePicture(drive.host("small.bmp"), QSize(8, 4), Qt::red, Qt::blue));
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.bmp")));
    Form1& form = fixture.form();

    QVERIFY(fixture.clickEntry(QStringLiteral("bomb.bmp")));
    AnswerProbe probe(form);
    QTRY_VERIFY(probe.answered);
    QVERIFY2(!probe.pictureByThen, "the window answered only once the picture was decoded");

    // The user goes on: the newer click is shown, and the large picture never comes.
    QVERIFY(fixture.clickEntry(QStringLiteral("small.bmp")));
    QTRY_COMPARE(form.form3().Image1->pixmap().size(), QSize(8, 4));
    QVERIFY(picturesSettled(form));
    QCOMPARE(form.form3().Image1->pixmap().size(), QSize(8, 4));
    form.close();
}

void TestPreview::newerClickWins_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("a fast picture") << "fast.bmp" << QSize(12, 8);
    QTest::newRow("a file holding no picture") << "none.bmp" << QSize(8, 4); // the picture from before
}

void TestPreview::newerClickWins()
{
    // The slow picture is held back while the second click comes, then decoded to its end: it
    // arrives late, and is not shown.
    QFETCH(QString, second);
    QFETCH(QSize, shown);
    MainWindowFixture fixture;
    TestDrive& drive = fixture.env.drive;
    QVERIFY(writePicture(drive.host("before.bmp"), QSize(8, 4), Qt::green, Qt::green));
    QVERIFY(writePicture(drive.host("slow.bmp"), QSize(10, 6), Qt::red, Qt::red));
    QVERIFY(writePicture(drive.host("fast.bmp"), QSize(12, 8), Qt::blue, Qt::blue));
    QVERIFY(drive.createFile("none.bmp", "no picture here"));
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.bmp")));
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("before.bmp")));
    QLabel* image = form.form3().Image1;
    QTRY_COMPARE(image->pixmap().size(), QSize(8, 4));
    auto* worker = form.findChild<PictureWorker*>(QStringLiteral("pictureWorker"));
    QVERIFY(worker);
    QSignalSpy handedOn(worker, &PictureWorker::loaded);

    fixture.env.pictureGate.hold(QStringLiteral("slow.bmp"));
    QVERIFY(fixture.clickEntry(QStringLiteral("slow.bmp")));
    QTRY_VERIFY(fixture.env.pictureGate.holding());
    QVERIFY(fixture.clickEntry(second));
    fixture.env.pictureGate.open();
    QVERIFY(picturesSettled(form));

    QCOMPARE(image->pixmap().size(), shown);
    for (const QList<QVariant>& picture : handedOn)
        QVERIFY(picture.at(0).value<QImage>().size() != QSize(10, 6));
    QCOMPARE(handedOn.size(), second == QLatin1String("fast.bmp") ? 1 : 0);
    form.close();
}

void TestPreview::blockedReadHoldsNeitherWindowNorExit_data()
{
    QTest::addColumn<bool>("closeMeanwhile");
    QTest::newRow("the read goes on: the picture comes") << false;
    QTest::newRow("the window closes meanwhile: it does not wait") << true;
}

void TestPreview::blockedReadHoldsNeitherWindowNorExit()
{
    // A picture on a volume whose reads hang, as a dead network share's do, until the test lets
    // them go; one that never returns would hold the picture thread for ever.
    QFETCH(bool, closeMeanwhile);
    LyingVolume volume;
    if (!volume.isMounted())
        QSKIP(qPrintable(QStringLiteral("no lying volume: ") + volume.whyNot()));
    const TestDriveRoot onVolume(volume.mountPoint());
    MainWindowFixture fixture;
    QVERIFY(startOnPicture(fixture));
    const LyingVolume::Lies lies(volume, QStringLiteral("block-read=a.jpg"));
    QVERIFY(lies.taken());
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("a.jpg")));
    QTRY_COMPARE(volume.blockedReads(), 1);
    AnswerProbe probe(form);
    QTRY_VERIFY(probe.answered);
    QVERIFY(!probe.pictureByThen);

    if (closeMeanwhile) {
        form.close();
        fixture.destroyForm();
        QCOMPARE(volume.blockedReads(), 1); // gone without waiting for the read
        QVERIFY(volume.releaseReads());
        QTRY_VERIFY(!PictureWorker::decoding());
        return;
    }
    QVERIFY(volume.releaseReads());
    QTRY_COMPARE(form.form3().Image1->pixmap().size(), QSize(8, 4));
    form.close();
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
