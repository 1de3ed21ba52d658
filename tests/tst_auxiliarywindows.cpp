// SPDX-License-Identifier: GPL-3.0-or-later

// The Rename File dialog and the Preview window on their own, over a stand-in for the main window:
// everything they learn of it and ask of it goes through its narrow interface, and is logged.
#include "DrivePath.h"
#include "FaultyFileSystem.h"
#include "Form2.h"
#include "Form3.h"
#include "HostFileSystem.h"
#include "MainWindow.h"
#include "MainWindowFixture.h"
#include "ResultText.h"
#include "ScriptedMessageBox.h"
#include "TestDrive.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// Answers from plain members, so a test changes the folder, the entry, the geometry or the ending
// flag simply by assigning to it, and the next question sees the new value. Only refreshList,
// previewHeightTwips and previewClosed write to the log; the other calls leave no trace there.
class StandInMain final : public MainWindow {
public:
    explicit StandInMain(FileSystem& files)
        : m_files(files)
    {
    }

    QStringList log; // what the small windows asked, in order
    // The result is dereferenced right in the initializer, so the literal has to be a path that
    // parseDrivePath accepts.
    DrivePath folder = *parseDrivePath(QStringLiteral("C:\\Music"));
    QString entry;
    QRect outer;
    // No test sets the margins, so the positions expected below hold for a main window without a
    // frame around it.
    QMargins margins;
    int previewHeight = 0;
    bool ending = false;
    QIcon icon;
    ScriptedMessageBox boxes;

    const DrivePath& currentFolder() const override { return folder; }
    QString currentEntry() const override { return entry; }
    Result<> refreshList() override
    {
        // Nothing is read here: the log entry is the only evidence that a window asked for a new
        // list.
        log << QStringLiteral("refresh");
        return {};
    }
    QRect outerTwips() const override { return outer; }
    QMargins frameMargins() const override { return margins; }
    int previewHeightTwips() override
    {
        log << QStringLiteral("preview height");
        return previewHeight;
    }
    void previewClosed() override { log << QStringLiteral("preview closed"); }
    QIcon programIcon() const override { return icon; }
    FileSystem& files() override { return m_files; }
    MessageBox& messages() override { return boxes; }
    bool isEnding() const override { return ending; }

private:
    FileSystem& m_files;
};

// A main window over drive C, holding Music/a.mp3 and Music/b.mp3.
struct Setting {
    // The order of the members matters: host is built from drive, files wraps host, and main keeps
    // a reference to files. Destruction runs the other way, so nothing outlives what it refers to.
    TestDrive drive;
    HostFileSystem host{drive.drives()};
    FaultyFileSystem files{host}; // records the renames
    StandInMain main{files};
    // Kept as a flag because a member initializer cannot fail a test; the renaming test, which
    // needs the two files, checks it first.
    bool made = drive.createFiles({"Music/a.mp3", "Music/b.mp3"});
};

QIcon oneColourIcon(Qt::GlobalColor colour)
{
    // A pixmap needs a running GUI application, so this may be called only from inside a test.
    // With a single colour, one pixel from the middle is enough to recognise the icon.
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

class TestAuxiliaryWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs after every data row, not just once per test function, so a window left behind by one
    // row is reported there and not in a later one.
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void placedFromTheMainWindow_data();
    void placedFromTheMainWindow();
    void applyRenamesTheCurrentEntry_data();
    void applyRenamesTheCurrentEntry();
    void previewCloseBoxUnticks_data();
    void previewCloseBoxUnticks();
};

void TestAuxiliaryWindows::placedFromTheMainWindow_data()
{
    // Fifteen twips make one pixel here. First row: the dialog's left is (1500 + 9300 + 5) / 15 =
    // 720.3, giving 720, and its top (750 + 3000 + 1) / 15 = 250.07, giving 250. The preview's top
    // is 750 / 15 = 50.
    QTest::addColumn<QRect>("outer"); // the main window's outer rectangle, twips
    QTest::addColumn<int>("previewHeight");
    QTest::addColumn<QPoint>("dialogAt");  // pixels
    QTest::addColumn<QPoint>("previewAt"); // pixels

    // Dialog: left = width + left + 5, top = top + the Preview window's height + 1; Preview: left
    // the same, top the main window's.
    QTest::newRow("main window at 100, 50 px")
        << QRect(1500, 750, 9300, 8000) << 3000 << QPoint(720, 250) << QPoint(720, 50);
    QTest::newRow("main window at the screen's corner")
        << QRect(0, 0, 6150, 7170) << 2550 << QPoint(410, 170) << QPoint(410, 0);
}

void TestAuxiliaryWindows::placedFromTheMainWindow()
{
    QFETCH(QRect, outer);
    QFETCH(int, previewHeight);
    QFETCH(QPoint, dialogAt);
    QFETCH(QPoint, previewAt);
    Setting setting;
    setting.main.outer = outer;
    setting.main.previewHeight = previewHeight;
    setting.main.icon = oneColourIcon(Qt::red);

    Form2 dialog(setting.main);
    QCOMPARE(setting.main.log, QStringList{"preview height"}); // asked once, when the dialog is made
    QCOMPARE(dialog.pos(), dialogAt);
    QCOMPARE(dialog.windowIcon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    Form3 preview(setting.main);
    QCOMPARE(preview.pos(), previewAt);
    QCOMPARE(preview.windowIcon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // Still the one entry from the dialog: making the preview must not ask for the height.
    QCOMPARE(setting.main.log, QStringList{"preview height"});
}

void TestAuxiliaryWindows::applyRenamesTheCurrentEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("newPath");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("after");

    // The blanks around the typed name are dropped before the new path is built, and one refresh
    // follows the rename.
    QTest::newRow("renamed, the list read again")
        << "a.mp3"
        << "  c.mp3 "
        << "C:\\Music\\c.mp3" << 0 << QStringList{} << QStringList{"refresh"} << QStringList{"b.mp3", "c.mp3"};
    QTest::newRow("a taken name is told, nothing read again")
        << "a.mp3"
        << "b.mp3"
        << "C:\\Music\\b.mp3" << 58 << QStringList{"Filename already exists"} << QStringList{}
        << QStringList{"a.mp3", "b.mp3"};
    // The rename is still attempted, with the bare folder and its separator as the old path. It
    // ends in error 53, and neither a box nor a refresh follows.
    QTest::newRow("no current entry fails silently")
        << ""
        << "c.mp3"
        << "C:\\Music\\c.mp3" << 53 << QStringList{} << QStringList{} << QStringList{"a.mp3", "b.mp3"};
}

void TestAuxiliaryWindows::applyRenamesTheCurrentEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, newPath);
    QFETCH(int, error);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, log);
    QFETCH(QStringList, after);
    Setting setting;
    QVERIFY(setting.made);
    setting.main.entry = entry;
    // One Ok is queued for each prompt the row expects, so only the row with the taken name queues
    // an answer.
    for (int i = 0; i < boxes.size(); ++i)
        setting.main.boxes.expect(MessageBox::Ok);
    // The guarded pointer turns null when the dialog is deleted, which is how the end of the test
    // tells a closed dialog from an open one.
    QPointer<Form2> dialog = new Form2(setting.main);
    // Drops the height question asked by the constructor, so that the later comparison sees only
    // what the click caused.
    setting.main.log.clear();
    dialog->showDialog();
    dialog->Text1->setText(typed);

    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    // Checked before first() is used, which needs a non-empty list; it also shows that one click
    // makes one attempt.
    QCOMPARE(setting.files.calls().size(), 1);
    const FaultyFileSystem::Call& call = setting.files.calls().first();
    QCOMPARE(call.path, QStringLiteral("C:\\Music\\") + entry);
    QCOMPARE(call.newPath, newPath);
    QCOMPARE(errorNumberOf(call.result), error);
    QStringList prompts;
    for (const ScriptedMessageBox::Shown& box : setting.main.boxes.shown())
        prompts << box.prompt;
    QCOMPARE(prompts, boxes);
    QCOMPARE(setting.main.log, log);
    QCOMPARE(setting.drive.filesIn("Music"), after);
    if (error == 0) {
        // Polls while events are processed, since the dialog need not be gone at the moment the
        // click returns.
        QTRY_VERIFY(dialog.isNull()); // closed and gone
    } else {
        QVERIFY(dialog && dialog->isVisible()); // open as typed, for another try
        QCOMPARE(dialog->Text1->text(), typed);
        // A failed rename leaves the dialog alive, so it is deleted by hand before setting, which
        // it refers to, goes out of scope.
        delete dialog.data();
    }
}

void TestAuxiliaryWindows::previewCloseBoxUnticks_data()
{
    QTest::addColumn<bool>("ending");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("the user closes it") << false << QStringList{"preview closed"};
    QTest::newRow("it goes with the program") << true << QStringList{};
}

void TestAuxiliaryWindows::previewCloseBoxUnticks()
{
    QFETCH(bool, ending);
    QFETCH(QStringList, log);
    Setting setting;
    QPointer<Form3> preview = new Form3(setting.main);
    preview->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    // Set only after the window is up, so that the flag bears on the closing and not on the
    // opening.
    setting.main.ending = ending;

    preview->close();
    // The log was never cleared, so the empty list of the second row also shows that making and
    // showing the preview log nothing.
    QCOMPARE(setting.main.log, log);
    if (ending) {
        QVERIFY(preview); // the program's end takes it with the main window
        // The preview does not delete itself in this case, and no real main window is there to
        // take it along.
        delete preview.data();
    } else {
        QTRY_VERIFY(preview.isNull());
    }
}

QTEST_MAIN(TestAuxiliaryWindows)
#include "tst_auxiliarywindows.moc"
