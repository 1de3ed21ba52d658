// SPDX-License-Identifier: GPL-3.0-or-later

// What only a real window manager shows: the frame it puts around the main window, the minimise
// box it gives the small windows, the buttons and actions it offers for each window. Runs when
// QV_TEST_WM_DISPLAY names an X display with a window manager (scripts/test starts Xvfb with
// openbox for it); skipped otherwise, as under CTest's offscreen platform.
#include "FileListBox.h"
#include "Form2.h"
#include "Form3.h"
#include "MainWindowFixture.h"
#include "Settings.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {
bool windowManagerGiven()
{
    return !qEnvironmentVariableIsEmpty("QV_TEST_WM_DISPLAY");
}

bool framed(const QWidget& window)
{
    return !WindowPlacement::frameMargins(&window).isNull();
}

// The outer rectangle as the window manager has it now.
QRect outer(const QWidget& window)
{
    return window.windowHandle()->frameGeometry();
}

// Whether the outer rectangle is centred on the screen's available area, to the pixel that an odd
// size leaves.
bool centred(const QWidget& window)
{
    const QPoint offset = outer(window).center() - window.screen()->availableGeometry().center();
    return qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1;
}

QByteArray placeOf(const QWidget& window)
{
    const QRect rect = outer(window);
    return QStringLiteral("outer rectangle %1,%2 %3x%4 on %5x%6")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(window.screen()->availableGeometry().width())
        .arg(window.screen()->availableGeometry().height())
        .toLocal8Bit();
}

// Runs an X client of the display the windows are on and returns what it printed.
QString runOnDisplay(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("QV_TEST_WM_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished() || process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString xProperty(const QWidget& window, const char* name)
{
    return runOnDisplay(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), QString::number(window.winId()), QString::fromLatin1(name)});
}

// The five numbers of the Motif hints: flags, functions, decorations, input mode, status.
QList<uint> motifHints(const QWidget& window)
{
    QList<uint> values;
    const QString text = xProperty(window, "_MOTIF_WM_HINTS");
    for (const QString& value : text.section(QLatin1Char('='), 1).split(QLatin1Char(',')))
        values << value.trimmed().toUInt(nullptr, 0);
    return values;
}

QSize sizeHint(const QString& normalHints, const char* which)
{
    const QRegularExpression pattern(
        QStringLiteral("program specified %1 size: (\\d+) by (\\d+)").arg(QLatin1String(which)));
    const QRegularExpressionMatch match = pattern.match(normalHints);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

// Presses the left button on the title bar, above the window's middle, and drags it by `offset`
// in small steps, as a hand does; the window manager moves the window.
void dragTitleBar(const QWidget& window, QPoint offset)
{
    const QRect frame = outer(window);
    QPoint at(frame.center().x(), frame.top() + (window.geometry().top() - frame.top()) / 2);
    QStringList steps{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("mousedown"), QStringLiteral("1")};
    constexpr int parts = 10;
    for (int i = 1; i <= parts; ++i) {
        const QPoint next = at + offset * i / parts;
        steps << QStringLiteral("sleep") << QStringLiteral("0.02") << QStringLiteral("mousemove")
              << QString::number(next.x()) << QString::number(next.y());
    }
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    runOnDisplay(QStringLiteral("xdotool"), steps);
}

// A main window over the fixture's platform that shows the real message boxes, as the program does.
struct RealBoxesForm {
    explicit RealBoxesForm(MainWindowFixture& fixture)
        : platform(fixture.env.platform())
        , form(Platform{platform.drives, platform.files, platform.settings, platform.pictures, box, platform.program})
    {
        box.setParent(&form);
    }
    QtMessageBox box;
    Platform platform;
    Form1 form;
};

// Presses OK on the next real message box as soon as it is up.
class NextBoxAnswer : public QObject {
public:
    NextBoxAnswer()
    {
        QTimer::singleShot(0, this, [this] { answerWhenUp(); });
    }
    bool answered = false;

private:
    void answerWhenUp()
    {
        if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answered = true;
            shown->button(QMessageBox::Ok)->click();
        } else {
            QTimer::singleShot(10, this, [this] { answerWhenUp(); }); // not up yet
        }
    }
};

// Counts the window's changes into full screen.
class FullScreenWatch : public QObject {
public:
    explicit FullScreenWatch(QWidget& window) { window.installEventFilter(this); }
    int entered = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange &&
            (static_cast<QWidget*>(watched)->windowState() & Qt::WindowFullScreen))
            ++entered;
        return false;
    }
};
} // namespace

class TestWindowManager : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void initTestCase();
    void mainWindowCentredFrameIncluded();
    void centredFrameIncludedAfterTheNotReadyBox();
    void noMaximiseNorFullScreen_data();
    void noMaximiseNorFullScreen();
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
    QTRY_VERIFY2(centred(form), placeOf(form).constData());
    form.close();
}

void TestWindowManager::centredFrameIncludedAfterTheNotReadyBox()
{
    // The stored drive is not ready: the real box comes during start-up, before the window is
    // shown, and is answered as soon as it is up.
    MainWindowFixture fixture;
    QVERIFY(fixture.storeSetting(Settings::lastDrive, QStringLiteral("d: [CD]")));
    RealBoxesForm real(fixture);
    Form1& form = real.form;
    NextBoxAnswer answer;
    form.Form_Load();
    QVERIFY(answer.answered);
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(framed(form));

    QTRY_VERIFY2(centred(form), placeOf(form).constData());

    // The user's first drag of the title bar moves the window, and it stays there.
    const QPoint centred = outer(form).topLeft();
    dragTitleBar(form, QPoint(-120, -90));
    QTRY_COMPARE(outer(form).topLeft(), centred + QPoint(-120, -90));
    form.close();
}

void TestWindowManager::noMaximiseNorFullScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<bool>("minimiseBox");
    QTest::newRow("main window") << "Form1" << QSize(410, 478) << true;
    QTest::newRow("Rename File") << "Form2" << QSize(221, 82) << false;
    QTest::newRow("Preview") << "Form3" << QSize(225, 170) << false;
}

void TestWindowManager::noMaximiseNorFullScreen()
{
    QFETCH(QString, window);
    QFETCH(QSize, clientSize);
    QFETCH(bool, minimiseBox);
    MainWindowFixture fixture;
    QVERIFY(fixture.startRenaming({"a.mp3"}, QStringLiteral("a.mp3")));
    Form1& form = fixture.form();
    form.Check1->setChecked(true); // the Preview window
    QWidget* shown = window == QLatin1String("Form1")   ? static_cast<QWidget*>(&form)
                     : window == QLatin1String("Form2") ? static_cast<QWidget*>(&form.form2())
                                                        : static_cast<QWidget*>(&form.form3());
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTRY_VERIFY(framed(*shown));
    if (shown == &form)
        QTRY_VERIFY2(centred(form), placeOf(form).constData()); // where it stays

    // What the window asks for: a size the user cannot change, and the buttons it has.
    constexpr uint functionsGiven = 0x1, decorationsGiven = 0x2;
    constexpr uint minimiseFunction = 0x8, maximiseFunction = 0x10, closeFunction = 0x20;
    constexpr uint minimiseDecoration = 0x20, maximiseDecoration = 0x40;
    const QList<uint> motif = motifHints(*shown);
    QCOMPARE(motif.size(), 5);
    QCOMPARE(motif[0] & (functionsGiven | decorationsGiven), functionsGiven | decorationsGiven);
    QCOMPARE(motif[1] & maximiseFunction, 0u);
    QCOMPARE(motif[2] & maximiseDecoration, 0u);
    QCOMPARE(bool(motif[1] & minimiseFunction), minimiseBox);
    QCOMPARE(bool(motif[2] & minimiseDecoration), minimiseBox);
    QVERIFY(motif[1] & closeFunction);
    const QString normalHints = xProperty(*shown, "WM_NORMAL_HINTS");
    QCOMPARE(sizeHint(normalHints, "minimum"), clientSize);
    QCOMPARE(sizeHint(normalHints, "maximum"), clientSize);

    // What the window manager offers: neither maximising nor resizing.
    const QString actions = xProperty(*shown, "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")), qPrintable(actions));
    for (const char* refused :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(refused)), qPrintable(actions));

    // A window manager may offer full screen whatever the hints say (openbox does for every
    // normal window): asked for it, the window goes back to its own size and place.
    if (actions.contains(QLatin1String("_NET_WM_ACTION_FULLSCREEN"))) {
        const QRect before = outer(*shown);
        FullScreenWatch watch(*shown);
        runOnDisplay(QStringLiteral("wmctrl"),
                     {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(shown->winId()), QStringLiteral("-b"),
                      QStringLiteral("add,fullscreen")});
        QTRY_VERIFY(watch.entered > 0);
        QTRY_VERIFY(!(shown->windowState() & Qt::WindowFullScreen));
        QTRY_COMPARE(outer(*shown), before);
        QTRY_VERIFY(!xProperty(*shown, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")));
    }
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
    RealBoxesForm real(fixture);
    Form1& form = real.form;
    form.Form_Load();
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.File1, Qt::Key_Return);
    Form2& dialog = form.form2();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.Text1->setText(QStringLiteral("b.mp3"));

    NextBoxAnswer answer;
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    QVERIFY(answer.answered);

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
