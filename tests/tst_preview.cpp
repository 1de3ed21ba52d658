// SPDX-License-Identifier: GPL-3.0-or-later

// The Preview window: created on first reference, placed beside the main window, shown and
// hidden by "Preview Images" and by minimising the main window.
#include "FileListBox.h"
#include "Form2.h"
#include "Form3.h"
#include "MainWindowFixture.h"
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
    QVERIFY(!form.form3().isVisible());
    QCOMPARE(form.form3().Image1->pixmap().size(), QSize(8, 4));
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
    QCOMPARE(image->geometry(), QRect(6, 6, 212, 155)); // 90, 90, 3180 x 2325 twips
    const QImage shown = image->grab().toImage();
    const int inset = 3; // inside the border, clear of the JPEG's blurred middle
    const QColor topLeft = shown.pixelColor(inset, inset);
    const QColor bottomRight = shown.pixelColor(shown.width() - 1 - inset, shown.height() - 1 - inset);
    QVERIFY2(topLeft.red() > 200 && topLeft.blue() < 80, qPrintable(topLeft.name()));
    QVERIFY2(bottomRight.blue() > 200 && bottomRight.red() < 80, qPrintable(bottomRight.name()));
    form.close();
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
