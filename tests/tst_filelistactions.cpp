// SPDX-License-Identifier: GPL-3.0-or-later

// What the file list does for single files: click, double-click, Enter, the pop-up menu, delete.
#include "DirListBox.h"
#include "FileListBox.h"
#include "Form2.h"
#include "Form3.h"
#include "HostFileSystem.h"
#include "MainWindowFixture.h"
#include "PictureGate.h"
#include "Pictures.h"
#include "ResultText.h"
#include "Settings.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {
// The real file operations, with the paths of every rename and delete noted.
class NotingFileSystem final : public FileSystem {
public:
    // Keeps a reference and owns nothing, so the wrapped file system must live as long as this
    // object.
    explicit NotingFileSystem(FileSystem& real)
        : m_real(real)
    {
    }
    // Both lists are in call order and are compared whole, so a test also fails on a call too
    // many.
    QStringList renamed; // "old path -> new path"
    QStringList removed;
    Result<> rename(const QString& oldPath, const QString& newPath) override
    {
        // Noted before the call is passed on, so a rename that fails is in the list as well, with
        // the very text the program handed over.
        renamed << oldPath + QStringLiteral(" -> ") + newPath;
        return m_real.rename(oldPath, newPath);
    }
    Result<> remove(const QString& path) override
    {
        removed << path;
        return m_real.remove(path);
    }
    // Reads and folder checks pass through unnoted: the two lists hold nothing but attempts to
    // change the drive.
    Result<FolderListing> listFiles(const QString& folder) override { return m_real.listFiles(folder); }
    Result<FolderListing> listFolders(const QString& folder) override { return m_real.listFolders(folder); }
    Result<> checkFolder(const QString& folder) override { return m_real.checkFolder(folder); }

private:
    FileSystem& m_real;
};

} // namespace

// Each test builds its own fixture, puts files on its drive and has startIn open the folder with a
// filter, so the list has read the folder before the test acts as the user. Files made after
// startIn are unknown to the list until it reads again, which several tests use to tell whether it
// did. Every test ends by closing the form.
class TestFileListActions : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each data row, so a window left open
    // is charged to the row that opened it.
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void clickBlanksTheCount();
    void clickPreviewsOnlyPictureFilters_data();
    void clickPreviewsOnlyPictureFilters();
    void unreadablePictureKeepsThePrevious();
    void doubleClickCopiesTheBaseName_data();
    void doubleClickCopiesTheBaseName();
    void enterInEmptyListOpensAnEmptyDialog();
    void rightButtonShowsMenuOnlyOnSelectedCurrent();
    void menuRenameOpensTheDialog();
    void deleteAnsweredNoTouchesNothing();
    void renameDialogHandsOnTheListedPaths_data();
    void renameDialogHandsOnTheListedPaths();
    void deleteRemovesAndReReads_data();
    void deleteRemovesAndReReads();
    void deleteReadOnlyFileStaysSilently();
};

void TestFileListActions::clickBlanksTheCount()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3"}));
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    // Any text other than the expected one will do: it shows that the click itself changes the
    // label.
    form.Label4->setText(QStringLiteral("12"));
    QVERIFY(fixture.clickEntry(QStringLiteral("a.mp3")));
    // One blank, not an empty string.
    QCOMPARE(form.Label4->text(), QStringLiteral(" "));
    // The first click creates both small windows, hidden.
    QVERIFY(form.form2Exists() && !form.form2().isVisible());
    // The exists check stands first, so the window is asked for only once it is known to be there.
    QVERIFY(form.form3Exists() && !form.form3().isVisible());
    form.close();
}

// The preview depends on the filter's text, not on the file alone. Some filters start with a blank
// and some do not, and the preview must come either way.
void TestFileListActions::clickPreviewsOnlyPictureFilters_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("previewed");
    QTest::newRow("jpg entry") << "a.jpg"
                               << " *.jpg" << true;
    QTest::newRow("jpeg") << "a.jpeg"
                          << "*.jpeg" << true;
    QTest::newRow("bmp") << "a.bmp"
                         << " *.bmp" << true;
    QTest::newRow("ico") << "a.ico"
                         << " *.ico" << true;
    // The list matches in any letter case and so shows a.JPG, but the preview knows the filter in
    // small letters only.
    QTest::newRow("capitals") << "a.JPG"
                              << "*.JPG" << false;
    QTest::newRow("png") << "a.png"
                         << "*.png" << false;
    // The filter's text counts as a whole: "*.jpg;*.bmp" lists a.jpg, yet it is neither of the two
    // single patterns that preview.
    QTest::newRow("two patterns") << "a.jpg"
                                  << "*.jpg;*.bmp" << false;
}

void TestFileListActions::clickPreviewsOnlyPictureFilters()
{
    QFETCH(QString, file);
    QFETCH(QString, filter);
    QFETCH(bool, previewed);
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFolder("Pictures"));
    // A real picture is written in every row and before startIn, so the first read lists it and a
    // missing preview is the filter's doing.
    QVERIFY(writePicture(fixture.env.drive.host("Pictures/" + file), QSize(16, 16), Qt::green, Qt::green));
    QVERIFY(fixture.startIn(QStringLiteral("Pictures"), filter));
    Form1& form = fixture.form();
    // Proves that the file is listed even in the rows without a preview; otherwise those rows
    // could pass for want of an entry.
    QCOMPARE(form.File1->count(), 1);
    QVERIFY(fixture.clickEntry(file));
    // Must come before the pixmap is looked at: in the rows that expect none, an empty pixmap
    // could otherwise just mean that decoding is still under way.
    QVERIFY(picturesSettled(form)); // decoded off the window's thread
    QCOMPARE(!form.form3().Image1->pixmap().isNull(), previewed);
    QVERIFY(!form.form3().isVisible()); // the tick is not consulted
    form.close();
}

void TestFileListActions::unreadablePictureKeepsThePrevious()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFolder("Pictures"));
    QVERIFY(writePicture(fixture.env.drive.host("Pictures/good.jpg"), QSize(10, 6), Qt::red, Qt::red));
    // The name passes the filter, so a preview is tried, but the content cannot be decoded.
    QVERIFY(fixture.env.drive.createFile("Pictures/bad.jpg", "no picture here"));
    QVERIFY(fixture.startIn(QStringLiteral("Pictures"), QStringLiteral(" *.jpg")));
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("good.jpg")));
    // Decoding runs beside the window, so the compare is retried until the picture is in. It has
    // to be there before the next click, or there would be no previous picture to keep.
    QTRY_COMPARE(form.form3().Image1->pixmap().size(), QSize(10, 6));
    QVERIFY(fixture.clickEntry(QStringLiteral("bad.jpg")));
    // A retried compare would be no use here: the size is 10 x 6 already and would match at once,
    // before the bad file had been tried.
    QVERIFY(picturesSettled(form));
    QCOMPARE(form.form3().Image1->pixmap().size(), QSize(10, 6));
    // A filter that previews nothing leaves the picture too.
    form.Combo1->setEditText(QStringLiteral(" *.mp3"));
    // Made after the list was read, so only the refresh below brings it in and lets it be clicked.
    QVERIFY(fixture.env.drive.createFiles({"Pictures/s.mp3"}));
    QCOMPARE(form.File1->refresh(), Result<>());
    QVERIFY(fixture.clickEntry(QStringLiteral("s.mp3")));
    QVERIFY(picturesSettled(form));
    QCOMPARE(form.form3().Image1->pixmap().size(), QSize(10, 6));
    // A picture that cannot be read is passed over without a message box.
    QVERIFY(fixture.env.messages.shown().isEmpty());
    form.close();
}

// The name loses as many characters at its end as the filter has, less one for the star. A leading
// blank in the filter does not count. The file's real extension plays no part.
void TestFileListActions::doubleClickCopiesTheBaseName_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prefix");
    // Without its blank the filter has 5 characters, so 4 come off the 11 of track01.mp3 and 7 are
    // left.
    QTest::newRow("mp3 entry") << " *.mp3"
                               << "track01.mp3"
                               << "track01";
    QTest::newRow("short name") << " *.mp3"
                                << "a.mp3"
                                << "a";
    // 6 characters in the filter take 5 off the 10 of photo.jpeg.
    QTest::newRow("jpeg") << "*.jpeg"
                          << "photo.jpeg"
                          << "photo";
    // "*.*" has 3 characters and takes 2 off the 9 of notes.txt, which leaves part of the
    // extension.
    QTest::newRow("all files cut by the filter's length") << "*.*"
                                                          << "notes.txt"
                                                          << "notes.t";
    // 17 characters would take 16 off a name of 5. Nothing can be left, so the box is not written
    // at all.
    QTest::newRow("filter longer than the name keeps the box") << "*.mp3;*.wav;*.ogg"
                                                               << "a.mp3"
                                                               << "kept";
}

void TestFileListActions::doubleClickCopiesTheBaseName()
{
    QFETCH(QString, filter);
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/" + file}));
    QVERIFY(fixture.startIn(QStringLiteral("Music"), filter));
    Form1& form = fixture.form();
    // Stands in the box beforehand so that the last row can tell "not written" from "written
    // empty".
    form.Text1->setText(QStringLiteral("kept"));
    const QModelIndex index = form.File1->model()->index(0, 0);
    // Mouse events go to the viewport, which is where an item view receives them and what
    // visualRect measures in.
    QTest::mouseDClick(form.File1->viewport(), Qt::LeftButton, Qt::NoModifier, form.File1->visualRect(index).center());
    QCOMPARE(form.Text1->text(), prefix);
    form.close();
}

// Enter needs no entry: with nothing listed the dialog still opens, and its name box is empty.
void TestFileListActions::enterInEmptyListOpensAnEmptyDialog()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFolder("Empty"));
    QVERIFY(fixture.startIn(QStringLiteral("Empty"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    QCOMPARE(form.File1->count(), 0);
    QTest::keyClick(form.File1, Qt::Key_Enter);
    QVERIFY(form.form2Exists() && form.form2().isVisible());
    QCOMPARE(form.form2().Text1->text(), QString());
    form.close();
}

// The menu depends on the list's current entry being selected, not on what lies under the pointer
// nor on some other entry being selected.
void TestFileListActions::rightButtonShowsMenuOnlyOnSelectedCurrent()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3", "Music/b.mp3"}));
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("a.mp3")));
    QVERIFY(fixture.clickEntry(QStringLiteral("b.mp3"), Qt::ControlModifier));
    // The first Ctrl+click adds b.mp3 to the selection, the second takes it out again but leaves
    // it current. a.mp3 stays selected, so the selection is not empty when the menu is refused.
    QVERIFY(fixture.clickEntry(QStringLiteral("b.mp3"), Qt::ControlModifier)); // current, deselected
    QCOMPARE(form.File1->fileName(), QStringLiteral("b.mp3"));
    QVERIFY(!form.File1->isEntrySelected(1));
    const QPoint inside = form.File1->visualRect(form.File1->model()->index(1, 0)).center();
    // The release alone is sent, since that is the event the menu answers to.
    QTest::mouseRelease(form.File1->viewport(), Qt::RightButton, Qt::NoModifier, inside);
    QVERIFY(!form.MyMenu->isVisible());
    QTest::mouseRelease(form.File1->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    QVERIFY(!form.MyMenu->isVisible());

    // A plain click makes a.mp3 both current and selected. The pointer then goes back over b.mp3
    // for the release.
    QVERIFY(fixture.clickEntry(QStringLiteral("a.mp3")));
    QTest::mouseRelease(form.File1->viewport(), Qt::RightButton, Qt::NoModifier, inside);
    QVERIFY(form.MyMenu->isVisible());
    QCOMPARE(form.File1->fileName(), QStringLiteral("a.mp3")); // the pointer's entry is not made current
    // The pop-up is a window of its own and has to be gone before cleanup looks for open ones.
    form.MyMenu->hide();
    form.close();
}

void TestFileListActions::menuRenameOpensTheDialog()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3"}));
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("a.mp3")));
    // Triggers the menu's action directly, without the menu being shown.
    form.Rename->trigger();
    QVERIFY(form.form2().isVisible());
    QCOMPARE(form.form2().Text1->text(), QStringLiteral("a.mp3"));
    form.close();
}

// Nothing is clicked here: after a read the first entry is current, and that is enough for the
// question to be asked.
void TestFileListActions::deleteAnsweredNoTouchesNothing()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3"}));
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    QVERIFY(fixture.env.drive.createFiles({"Music/b.mp3"})); // shows only if the list is re-read
    // The answer has to be set up before the trigger, because the question is asked while the
    // trigger runs.
    fixture.env.messages.expect(MessageBox::No);
    form.Delete->trigger();
    const auto& box = fixture.env.messages.shown().first();
    QCOMPARE(box.prompt, QStringLiteral("Do you really want to delete the file "));
    QCOMPARE(box.buttons, MessageBox::Buttons::YesNo);
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    QCOMPARE(box.title, QStringLiteral("Delete"));
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"a.mp3", "b.mp3"}));
    // Two files are on the drive now, but the list still holds the one it read: answering No does
    // not even re-read.
    QCOMPARE(form.File1->count(), 1);
    form.close();
}

void TestFileListActions::renameDialogHandsOnTheListedPaths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("renamed");
    QTest::newRow("folder") << "Music"
                            << "C:\\Music\\b.mp3 -> C:\\Music\\z.mp3";
    // The folder's text already ends in a separator at a root, and one more follows it.
    QTest::newRow("root folder") << ""
                                 << "C:\\\\b.mp3 -> C:\\\\z.mp3";
}

void TestFileListActions::renameDialogHandsOnTheListedPaths()
{
    QFETCH(QString, folder);
    QFETCH(QString, renamed);
    MainWindowFixture fixture;
    // Declared after the fixture, because it refers to the fixture's file system.
    NotingFileSystem noting(fixture.env.files);
    QVERIFY(fixture.startIn(folder, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3"}, &noting));
    Form2* dialog = fixture.openRenameDialog(QStringLiteral("b.mp3"));
    QVERIFY(dialog);
    dialog->Text1->setText(QStringLiteral("z.mp3"));
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    // Compares the text of the paths, which the result on the drive would not show: a doubled
    // separator leads to the same file.
    QCOMPARE(noting.renamed, QStringList{renamed});
    QCOMPARE(fixture.env.drive.filesIn(folder), (QStringList{"a.mp3", "z.mp3"}));
    fixture.form().close();
}

void TestFileListActions::deleteRemovesAndReReads_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("deletedPath");
    QTest::newRow("folder") << "Music"
                            << "C:\\Music\\b.mp3";
    // Here a single backslash follows the drive, whereas a rename in the same folder has two. The
    // two paths are built differently, so each has its own row.
    QTest::newRow("root folder cut to its drive") << ""
                                                  << "C:\\b.mp3";
}

void TestFileListActions::deleteRemovesAndReReads()
{
    QFETCH(QString, folder);
    QFETCH(QString, deletedPath);
    MainWindowFixture fixture;
    // The root is the empty folder name, which must not gain a leading slash: "Music" gives
    // "Music/b.mp3", the root just "b.mp3".
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    QVERIFY(fixture.env.drive.createFiles({prefix + "a.mp3", prefix + "b.mp3"}));
    NotingFileSystem noting(fixture.env.files);
    QVERIFY(fixture.startIn(folder, QStringLiteral(" *.mp3"), {}, &noting));
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("b.mp3")));
    // Made behind the list's back. A list that merely dropped the deleted row would then count 1,
    // not 2.
    QVERIFY(fixture.env.drive.createFiles({prefix + "c.mp3"}));
    fixture.env.messages.expect(MessageBox::Yes);
    form.Delete->trigger();
    QCOMPARE(noting.removed, QStringList{deletedPath});
    QCOMPARE(fixture.env.drive.filesIn(folder), (QStringList{"a.mp3", "c.mp3"}));
    QCOMPARE(form.File1->count(), 2); // re-read
    form.close();
}

void TestFileListActions::deleteReadOnlyFileStaysSilently()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3"}));
    // On Linux a file's own mode does not stop its removal from a writable folder, so the file
    // survives only because the program's file operations honour the read-only state themselves.
    QVERIFY(QFile::setPermissions(fixture.env.drive.host("Music/a.mp3"), QFile::ReadOwner | QFile::ReadGroup));
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    QVERIFY(fixture.env.drive.createFiles({"Music/b.mp3"}));
    fixture.env.messages.expect(MessageBox::Yes);
    form.Delete->trigger();
    // The failed delete adds no second box.
    QCOMPARE(fixture.env.messages.shown().size(), 1); // the question only
    QVERIFY(QFile::exists(fixture.env.drive.host("Music/a.mp3")));
    QCOMPARE(form.File1->count(), 2); // re-read all the same
    form.close();
}

// Supplies main() with the application object that widgets need. The moc file below has to be
// included because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestFileListActions)
#include "tst_filelistactions.moc"
