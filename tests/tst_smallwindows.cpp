// SPDX-License-Identifier: GPL-3.0-or-later

// The small windows as a window manager treats them: a Rename File dialog or Preview window that
// the user minimised comes back when the program shows it; after a taken name the dialog has the
// focus again; the main window is centred with its frame.
#include "FileListBox.h"
#include "Form2.h"
#include "Form3.h"
#include "MainWindowFixture.h"
#include "Pictures.h"
#include "Settings.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// What the window manager does with the minimise box the program did not ask for.
// False when the window does not take the state.
[[nodiscard]] bool minimiseByUser(QWidget& window)
{
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    return window.isMinimized();
}
} // namespace

class TestSmallWindows : public QObject {
    Q_OBJECT
private slots:
    void minimisedDialogComesBack_data();
    void minimisedDialogComesBack();
    void minimisedPreviewComesBack_data();
    void minimisedPreviewComesBack();
    void takenNameGivesTheFocusBackToTheDialog();
    void centredFrameIncluded_data();
    void centredFrameIncluded();
    void cleanup();
};

void TestSmallWindows::minimisedDialogComesBack_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Enter in the list") << false;
    QTest::newRow("Rename this file") << true;
}

void TestSmallWindows::minimisedDialogComesBack()
{
    QFETCH(bool, fromMenu);
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3", "b.mp3"}, QStringLiteral("a.mp3"), QString(), true);
    QVERIFY(dialog);
    Form1& form = fixture.form();
    QVERIFY(minimiseByUser(*dialog));

    QVERIFY(fixture.clickEntry(QStringLiteral("b.mp3")));
    if (fromMenu)
        form.Rename->trigger();
    else
        QTest::keyClick(form.File1, Qt::Key_Return);
    QVERIFY(form.form2Exists());
    QCOMPARE(&form.form2(), dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isMinimized());
    QCOMPARE(dialog->Text1->text(), QStringLiteral("b.mp3"));
    form.close();
}

void TestSmallWindows::minimisedPreviewComesBack_data()
{
    QTest::addColumn<bool>("byRestore"); // the main window restored, else Preview Images ticked again
    QTest::newRow("Preview Images ticked again") << false;
    QTest::newRow("main window restored") << true;
}

void TestSmallWindows::minimisedPreviewComesBack()
{
    QFETCH(bool, byRestore);
    MainWindowFixture fixture;
    QVERIFY(writePicture(fixture.env.drive.host("a.jpg"), QSize(8, 4), Qt::red, Qt::blue));
    QVERIFY(fixture.storeSetting(Settings::fileType, QStringLiteral(" *.jpg")));
    Form1& form = fixture.start();
    QVERIFY(fixture.clickEntry(QStringLiteral("a.jpg")));
    QTRY_VERIFY(!form.form3().Image1->pixmap().isNull()); // decoded off the window's thread
    form.Check1->setChecked(true);
    Form3& preview = form.form3();
    QVERIFY(preview.isVisible());
    QVERIFY(minimiseByUser(preview));

    if (byRestore) {
        form.setWindowState(Qt::WindowMinimized);
        form.setWindowState(Qt::WindowNoState);
    } else {
        form.Check1->setChecked(false);
        form.Check1->setChecked(true);
    }
    QVERIFY(form.form3Exists());
    QCOMPARE(&form.form3(), &preview);
    QVERIFY(preview.isVisible());
    QVERIFY(!preview.isMinimized());
    QCOMPARE(preview.Image1->pixmap().size(), QSize(8, 4)); // the same window, with its picture
    form.close();
}

void TestSmallWindows::takenNameGivesTheFocusBackToTheDialog()
{
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3", "b.mp3"}, QStringLiteral("a.mp3"), QString(), true);
    QVERIFY(dialog);
    Form1& form = fixture.form();
    QApplication::setActiveWindow(dialog);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
    dialog->Text1->setText(QStringLiteral("b.mp3"));

    // A real box is the main window's child: closing it activates the main window.
    fixture.env.messages.whileShown = [&form] {
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        form.File1->setFocus();
    };
    fixture.env.messages.expect(MessageBox::Ok);
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    QCOMPARE(fixture.env.messages.shown().first().prompt, QStringLiteral("Filename already exists"));

    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->Text1));
    QCOMPARE(dialog->Text1->text(), QStringLiteral("b.mp3"));
    // The keys go to the dialog: the typed name is corrected there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
    QCOMPARE(dialog->Text1->text(), QStringLiteral("b.mp4"));
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"a.mp3", "b.mp3"}));
    form.close();
}

void TestSmallWindows::centredFrameIncluded_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("outerTopLeft");
    // The main window (410 x 478) under openbox: borders of 1, a title bar of 20.
    QTest::newRow("title bar") << QSize(410, 478) << QMargins(1, 20, 1, 1) << QRect(0, 0, 1280, 1024)
                               << QPoint(434, 262);
    QTest::newRow("no frame") << QSize(410, 478) << QMargins() << QRect(0, 0, 1280, 1024) << QPoint(435, 273);
    QTest::newRow("panel at the top") << QSize(410, 478) << QMargins(1, 20, 1, 1) << QRect(0, 30, 1280, 994)
                                      << QPoint(434, 277);
    QTest::newRow("second screen") << QSize(200, 100) << QMargins(4, 30, 4, 4) << QRect(1280, 0, 1920, 1080)
                                   << QPoint(2136, 473);
}

void TestSmallWindows::centredFrameIncluded()
{
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, outerTopLeft);
    const QPoint topLeft = WindowPlacement::centredOuterTopLeft(client, frame, available);
    QCOMPARE(topLeft, outerTopLeft);
    // The outer rectangle's middle is the screen's, to the pixel.
    const QRect outer(topLeft, client.grownBy(frame));
    QVERIFY(qAbs(outer.center().x() - available.center().x()) <= 1);
    QVERIFY(qAbs(outer.center().y() - available.center().y()) <= 1);
}

void TestSmallWindows::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

QTEST_MAIN(TestSmallWindows)
#include "tst_smallwindows.moc"
