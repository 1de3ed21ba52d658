// SPDX-License-Identifier: GPL-3.0-or-later

// What only a real window manager shows: the frame it puts around the main window and the
// minimise box it gives the small windows. Runs when QV_TEST_WM_DISPLAY names an X display with a
// window manager (Xvfb and openbox, say); skipped otherwise, as under CTest's offscreen platform.
#include "FileListBox.h"
#include "Form2.h"
#include "Form3.h"
#include "MainWindowFixture.h"
#include "Settings.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {
bool windowManagerGiven()
{
    return !qEnvironmentVariableIsEmpty("QV_TEST_WM_DISPLAY");
}

bool framed(const QWidget& window)
{
    return !WindowPlacement::frameMargins(&window).isNull();
}
} // namespace

class TestWindowManager : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void initTestCase();
    void mainWindowCentredFrameIncluded();
    void minimisedSmallWindowsComeBack();
    void takenNameGivesTheFocusBackToTheDialog();
};

void TestWindowManager::initTestCase()
{
    if (!windowManagerGiven())
        QSKIP("QV_TEST_WM_DISPLAY names no display with a window manager");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestWindowManager::mainWindowCentredFrameIncluded()
{
    MainWindowFixture fixture;
    Form1& form = fixture.start();
    QTRY_VERIFY(framed(form));
    const QRect screen = form.screen()->availableGeometry();
    QTRY_VERIFY2(qAbs(form.frameGeometry().center().y() - screen.center().y()) <= 1,
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(form.frameGeometry().x())
                                .arg(form.frameGeometry().y())
                                .arg(form.frameGeometry().width())
                                .arg(form.frameGeometry().height())));
    QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
    form.close();
}

void TestWindowManager::minimisedSmallWindowsComeBack()
{
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3", "b.mp3"}, QStringLiteral("a.mp3"));
    QVERIFY(dialog);
    Form1& form = fixture.form();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->windowHandle()->showMinimized(); // what the window manager's minimise box asks
    QTRY_VERIFY(dialog->isMinimized());
    QTRY_VERIFY(!dialog->windowHandle()->isExposed());

    QTest::keyClick(form.File1, Qt::Key_Return);
    QTRY_VERIFY(dialog->windowHandle()->isExposed());
    QVERIFY(!dialog->isMinimized());

    form.Check1->setChecked(true);
    Form3& preview = form.form3();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.windowHandle()->showMinimized();
    QTRY_VERIFY(preview.isMinimized());
    form.Check1->setChecked(false);
    form.Check1->setChecked(true);
    QTRY_VERIFY(preview.windowHandle()->isExposed());
    QVERIFY(!preview.isMinimized());
    form.close();
}

void TestWindowManager::takenNameGivesTheFocusBackToTheDialog()
{
    // The real box, the main window's child, answered as soon as it is up.
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3", "Music/b.mp3"}));
    QVERIFY(fixture.storeSetting(Settings::lastFolder, TestDrive::drivePath("Music")));
    QVERIFY(fixture.storeSetting(Settings::fileType, QStringLiteral(" *.mp3")));
    QtMessageBox box;
    Platform platform = fixture.env.platform();
    Form1 form(Platform{platform.drives, platform.files, platform.settings, platform.pictures, box, platform.program});
    box.setParent(&form);
    form.Form_Load();
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.File1, Qt::Key_Return);
    Form2& dialog = form.form2();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.Text1->setText(QStringLiteral("b.mp3"));

    bool answered = false;
    std::function<void()> answer = [&] {
        if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answered = true;
            shown->button(QMessageBox::Ok)->click();
        } else {
            QTimer::singleShot(10, qApp, answer); // not up yet
        }
    };
    QTimer::singleShot(0, qApp, answer);
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    QVERIFY(answered);

    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&dialog));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.Text1));
    QCOMPARE(dialog.Text1->text(), QStringLiteral("b.mp3"));
    form.close();
}

int main(int argc, char* argv[])
{
    if (windowManagerGiven()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", qgetenv("QV_TEST_WM_DISPLAY"));
    }
    QApplication application(argc, argv);
    TestWindowManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowmanager.moc"
