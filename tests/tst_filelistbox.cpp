// SPDX-License-Identifier: GPL-3.0-or-later

#include "FaultyFileSystem.h"
#include "FileListBox.h"
#include "HostFileSystem.h"
#include "MainWindowFixture.h"
#include "ResultText.h"
#include "TestDrive.h"
#include "WithoutAccessOverride.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Makes a host entry by its raw bytes: names that QFile cannot write, such as invalid UTF-8.
bool createRawFile(const QByteArray& hostPath)
{
    // O_EXCL makes the call fail when the name already exists, so a test never mistakes an entry
    // left by another step for the one it asked for.
    const int fd = ::open(hostPath.constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
    // The close counts towards success too, and is skipped when the open failed, since there is
    // then no descriptor to close.
    return fd >= 0 && ::close(fd) == 0;
}

// Removes, at the end of a test, the host entries that QTemporaryDir cannot remove by name.
class RawNames {
public:
    // The tests declare their RawNames after the TestDrive, so this destructor runs first, while
    // the folder that holds the entries still exists. Results of unlink are ignored: a path whose
    // creation failed is merely tried in vain.
    ~RawNames()
    {
        for (const QByteArray& path : m_paths)
            ::unlink(path.constData());
    }
    bool create(const QByteArray& hostPath)
    {
        // The path is noted before the entry is made, so the clean-up covers it whatever
        // createRawFile returns.
        m_paths << hostPath;
        return createRawFile(hostPath);
    }

private:
    QList<QByteArray> m_paths;
};

// What a user's double-click sends: press, release, double-click, release.
void doubleClick(QWidget* widget, Qt::MouseButton button, const QPoint& position)
{
    // Qt's mouseDClick on a widget sends the double-click event alone. The click before it
    // supplies the first press and release, and the explicit release after it ends the second
    // press. A test that counts releases therefore gets two for one call.
    QTest::mouseClick(widget, button, Qt::NoModifier, position);
    QTest::mouseDClick(widget, button, Qt::NoModifier, position);
    QTest::mouseRelease(widget, button, Qt::NoModifier, position);
}

QStringList entries(const FileListBox& list)
{
    // Goes through the public count() and entry(), so the names come in the order in which the
    // list shows them.
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.entry(i);
    return names;
}

QList<int> selectedEntries(const FileListBox& list)
{
    // Rows are collected from the top down, so the result is ascending whatever order the rows
    // were selected in, and tests can compare it with a plain list.
    QList<int> rows;
    for (int i = 0; i < list.count(); ++i) {
        if (list.isEntrySelected(i))
            rows << i;
    }
    return rows;
}

// The flags must agree with what the view itself holds as selected.
bool mirrorsTheView(const FileListBox& list)
{
    // Compares the two answers row by row and stops at the first disagreement. A list without
    // entries gives true, so this check says something only when the list is known to hold rows.
    for (int i = 0; i < list.count(); ++i) {
        if (list.isEntrySelected(i) != list.selectionModel()->isSelected(list.model()->index(i, 0)))
            return false;
    }
    return true;
}

// How many inotify watches of this process are on the folder, as the kernel lists them.
int inotifyWatchesOn(const QByteArray& hostFolder)
{
    // Device and inode together identify the folder, as an inode number is unique only within one
    // file system. A failure gives -1 rather than 0, so a test that expects no watches cannot pass
    // because the look-up failed.
    struct stat folder;
    if (::stat(hostFolder.constData(), &folder) != 0)
        return -1;
    // The kernel writes the device as its own number, the major part above bit 20.
    const unsigned long device = (major(folder.st_dev) << 20) | minor(folder.st_dev);
    int watches = 0;
    // The entries of this folder are symbolic links, and the link of an inotify descriptor names
    // no real path. QDir lists such dangling links only with QDir::System.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : descriptors.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // readlink writes no terminating zero. The buffer starts zeroed and the call may fill all
        // but its last byte, so strcmp finds an end. A longer target is cut to 63 characters,
        // which cannot equal the 18 of the wanted name. A descriptor closed since the folder was
        // listed makes readlink fail and is passed over.
        char target[64] = {};
        if (::readlink(descriptors.filePath(fd).toLocal8Bit().constData(), target, sizeof target - 1) < 0 ||
            std::strcmp(target, "anon_inode:inotify") != 0)
            continue;
        // The kernel gives one line here for each watch of the descriptor, with the inode and
        // device in hexadecimal.
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            return -1;
        // A line counts only if all three fields parse, which drops the general lines on position
        // and flags. The watch number wd is read just to get past it.
        for (const QByteArray& line : info.readAll().split('\n')) {
            unsigned long inode = 0, sdev = 0;
            int wd = 0;
            if (std::sscanf(line.constData(), "inotify wd:%d ino:%lx sdev:%lx", &wd, &inode, &sdev) == 3 &&
                inode == folder.st_ino && sdev == device)
                ++watches;
        }
    }
    // The sum runs over all inotify descriptors of the process, so two watchers on one folder
    // would give 2, not 1.
    return watches;
}

// The point is in viewport coordinates and depends on the current layout and scroll position. It
// is meant for a row that is in view.
QPoint centreOf(const FileListBox& list, int row)
{
    return list.visualRect(list.model()->index(row, 0)).center();
}

// Clicks the row's middle as the user does.
void clickRow(FileListBox& list, int row, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Mouse events go to the viewport, the child widget that receives them in a Qt item view. Key
    // events in these tests go to the list itself.
    QTest::mouseClick(list.viewport(), button, modifiers, centreOf(list, row));
}

// A shown list over C:\Music holding a.mp3 to e.mp3.
struct ShownList {
    // The order of these members matters: files is built from drive, and list from files.
    // Destruction runs in reverse, so the list goes before the file system it was given, and that
    // before the drive.
    TestDrive drive;
    HostFileSystem files{drive.drives()};
    FileListBox list{files};
    // Whether the files were made; the test checks it.
    bool made = false;

    ShownList()
    {
        // The outcome is kept instead of checked here, because the QtTest macros end only the
        // function they stand in: the test itself would carry on after a failure in this
        // constructor.
        made = drive.createFiles({"Music/a.mp3", "Music/b.mp3", "Music/c.mp3", "Music/d.mp3", "Music/e.mp3"});
        // Five rows must leave free space at the bottom of this height, as userClicksAndKeys
        // clicks there to hit no entry.
        list.resize(200, 300);
        list.show();
    }

    // Whether the files were made and the shown list is on C:\Music; the test checks it.
    [[nodiscard]] bool onMusic()
    {
        // The window must be exposed before a test sends clicks to row positions. If the files
        // were not made, the wait is skipped.
        if (!made || !QTest::qWaitForWindowExposed(&list))
            return false;
        // The error text is printed here because the caller receives only a bool.
        const Result<> opened = list.setPath("C:\\Music");
        if (!opened)
            qWarning("C:\\Music cannot be listed: %s", qPrintable(opened.error().description));
        return opened.ok();
    }
};

} // namespace

// Qt Test runs each private slot as a test, apart from cleanup and the slots whose names end in
// _data: those fill the table for the slot of the same name without the suffix, which then runs
// once for each row. The tests build their own drive, file system and list, so no state passes
// from one to the next.
class TestFileListBox : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each data row, when the local objects
    // of the test are already gone.
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }

    // The rows give only what should be listed. The entries that should stay out, although some
    // match the pattern, are made in the test function.
    void patternDecidesWhatIsListed_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected"); // sorted bytewise
        // The hidden file and the link to a file belong to the list. The folder, the link to it,
        // the dangling link, the pipe and the two names made through RawNames do not, even when no
        // pattern narrows the list.
        const QStringList all{".hidden.mp3", "MP3",       "a.MP3",    "b.mp3",    "link.mp3",
                              "mp3",         "notes.txt", "song.wav", "x.mp3.bak"};
        // A null pattern tells the test not to call setPattern at all, so this row checks how a
        // newly made list behaves.
        QTest::newRow("initial: every name") << QString() << all;
        QTest::newRow("star dot star") << "*.*" << all;
        // The pattern has to match the whole name, so x.mp3.bak stays out. Case is ignored, so
        // a.MP3 comes in.
        QTest::newRow("extension in any case") << "*.mp3" << QStringList{".hidden.mp3", "a.MP3", "b.mp3", "link.mp3"};
        QTest::newRow("upper-case pattern") << "*.MP3" << QStringList{".hidden.mp3", "a.MP3", "b.mp3", "link.mp3"};
        QTest::newRow("a bare name matches only that name") << "Mp3" << QStringList{"MP3", "mp3"};
        QTest::newRow("two patterns") << "*.mp3;*.wav"
                                      << QStringList{".hidden.mp3", "a.MP3", "b.mp3", "link.mp3", "song.wav"};
        // The mark stands for exactly one character: a.MP3 and b.mp3 fit, while link.mp3 has four
        // before the dot.
        QTest::newRow("question mark") << "?.mp3" << QStringList{"a.MP3", "b.mp3"};
        // The one row that takes the empty branch of the last two checks: no current entry and no
        // file name.
        QTest::newRow("nothing matches") << "*.jpg" << QStringList{};
    }
    void patternDecidesWhatIsListed()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        TestDrive drive;
        HostFileSystem files(drive.drives());
        // MP3 and mp3 are two files here, so the test needs a host folder that tells letter case
        // apart.
        QVERIFY(drive.createFiles({"Music/.hidden.mp3", "Music/a.MP3", "Music/b.mp3", "Music/mp3", "Music/MP3",
                                   "Music/notes.txt", "Music/song.wav", "Music/x.mp3.bak"}));
        QVERIFY(drive.createFolder("Music/folder.mp3"));
        const QByteArray music = QFile::encodeName(drive.host("Music"));
        // The link targets are relative, so they resolve inside the Music folder itself. The third
        // one, gone.mp3, is never made, which leaves that link dangling.
        QCOMPARE(::symlink("a.MP3", music + "/link.mp3"), 0);
        QCOMPARE(::symlink("folder.mp3", music + "/dirlink.mp3"), 0);
        QCOMPARE(::symlink("gone.mp3", music + "/dangling.mp3"), 0);
        QCOMPARE(::mkfifo(music + "/pipe.mp3", 0644), 0);
        RawNames raw;
        // The backslash separates folders in the paths the list takes, so this name could not be
        // told from a folder and a file. The next name holds a byte that cannot occur in UTF-8.
        QVERIFY(raw.create(music + "/back\\slash.mp3"));
        QVERIFY(raw.create(music + "/bad\xff.mp3"));

        FileListBox list(files);
        // isNull rather than isEmpty: only the row for the initial state carries a null string.
        if (!pattern.isNull())
            QCOMPARE(list.setPattern(pattern), Result<>());
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        QCOMPARE(list.pattern(), pattern);

        // The list has its own natural order, which other tests check. Sorting a copy by UTF-8
        // bytes lets this one compare the set of names alone.
        QStringList listed = entries(list);
        std::sort(listed.begin(), listed.end(),
                  [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        QCOMPARE(listed, expected);
        // After a read the first entry is current. With no entries there is no row to point at,
        // hence -1 and an empty file name.
        QCOMPARE(list.listIndex(), expected.isEmpty() ? -1 : 0);
        QCOMPARE(list.fileName(), expected.isEmpty() ? QString() : list.entry(0));
    }

    // A name is listed only when its bytes decode to a name that encodes back to them: else the
    // program would act on another file than the one it shows.
    void onlyNamesThatComeBackAreListed()
    {
        // Twelve names are made and five must be listed. The others are malformed UTF-8 or, in the
        // case of the leading byte order mark, text that can lose bytes when decoded.
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFolder("Music"));
        const QByteArray music = QFile::encodeName(drive.host("Music")) + '/';
        RawNames raw;
        // The four encoded names that come back are a two-byte letter, a four-byte emoji, the
        // noncharacter U+FFFF and the last code point, U+10FFFF. Those that do not: a byte never
        // used in UTF-8, a lead byte without its second, two overlong forms of the slash, half a
        // surrogate pair (U+D800) and U+110000, one past the end. A decoder puts U+FFFD for such
        // bytes, which encodes to EF BF BD and so names another file.
        for (const char* name :
             {"plain.mp3", "caf\xc3\xa9.mp3", "smile\xf0\x9f\x98\x80.mp3", "none\xef\xbf\xbf.mp3",
              "last\xf4\x8f\xbf\xbf.mp3", "bad\xff.mp3", "cut\xc3.mp3", "overlong\xc0\xaf.mp3",
              "overlong\xe0\x80\xaf.mp3", "half\xed\xa0\x80.mp3", "past\xf4\x90\x80\x80.mp3", "\xef\xbb\xbfmarked.mp3"})
            QVERIFY(raw.create(music + name));
        FileListBox list(files);
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        QStringList listed = entries(list);
        // The first letters all differ, so this plain sort gives c, l, n, p, s, the order of the
        // expected names below.
        listed.sort();
        QCOMPARE(listed,
                 (QStringList{QString::fromUtf8("caf\xc3\xa9.mp3"), QString::fromUtf8("last\xf4\x8f\xbf\xbf.mp3"),
                              QString::fromUtf8("none\xef\xbf\xbf.mp3"), "plain.mp3",
                              QString::fromUtf8("smile\xf0\x9f\x98\x80.mp3")}));
    }

    void entriesAreInNaturalOrder()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        // A bytewise sort would put Track1.mp3 before beta.mp3 and track10.mp3 before track2.mp3.
        // Both pairs must come out the other way round here.
        QVERIFY(drive.createFiles({"Music/track10.mp3", "Music/track2.mp3", "Music/Track1.mp3", "Music/beta.mp3",
                                   "Music/Alpha.mp3", "Music/track2.MP3"}));
        FileListBox list(files);
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        const QStringList listed = entries(list);
        QCOMPARE(listed.mid(0, 3), (QStringList{"Alpha.mp3", "beta.mp3", "Track1.mp3"}));
        // The two names that differ in case alone stand together, in either order.
        QCOMPARE((QSet<QString>{listed.at(3), listed.at(4)}), (QSet<QString>{"track2.mp3", "track2.MP3"}));
        // The digits compare as numbers: 10 is more than 2, so this name is last, although the
        // character 1 comes before 2.
        QCOMPARE(listed.at(5), QStringLiteral("track10.mp3"));
    }

    // Long shared starts, digit runs across the first sixteen bytes, leading zeros, letter case
    // ties, characters around the digits and non-ASCII names: the order the natural comparison gives.
    void longAndMixedNamesAreInNaturalOrder()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        // Digit runs compare by value, so the long run of zeros ending in 1 comes before 2.
        // Leading zeros do not decide early: "track 0010 part 2" stands before "track 10 part 10",
        // as 10 equals 10 and then 2 is less than 10. In "0001 b.mp3" and "1.mp3" the numbers tie
        // and the space sorts before the dot. Capitals go first only when names are otherwise
        // equal, and É is not treated as E, so it comes last.
        const QStringList expected{"-x.mp3",
                                   "9.mp3",
                                   "10.mp3",
                                   "_x.mp3",
                                   "A.mp3",
                                   "a.mp3",
                                   "b.mp3",
                                   "eclair 2.mp3",
                                   "track 000000000000000000001.mp3",
                                   "track 2.mp3",
                                   "Track 9 part 1.mp3",
                                   "track 10 part 2.mp3",
                                   "track 0010 part 2.mp3",
                                   "track 10 part 10.mp3",
                                   "very long shared start 0001 b.mp3",
                                   "very long shared start 1.mp3",
                                   "very long shared start 2.mp3",
                                   QString::fromUtf8("Éclair 1.mp3"),
                                   QString::fromUtf8("éclair 1.mp3")};
        // The files are created in a fixed order far from the expected one, so a list that merely
        // kept the order of creation would fail. Of the 19 names, reversed and then rotated by
        // seven, "track 10 part 2.mp3" is made first.
        QStringList shuffled = expected;
        std::reverse(shuffled.begin(), shuffled.end());
        std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
        for (const QString& name : shuffled)
            QVERIFY(drive.createFile(QStringLiteral("Music/") + name, ""));
        FileListBox list(files);
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        QCOMPARE(entries(list), expected);
    }

    // Each row names one call that makes the list read again. The last branch of the test function
    // takes "new path".
    void rereadSelectsNothingAndStartsAtTheFirstEntry_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("new pattern") << "pattern";
        QTest::newRow("same path again") << "same path";
        QTest::newRow("new path") << "new path";
    }
    void rereadSelectsNothingAndStartsAtTheFirstEntry()
    {
        QFETCH(QString, how);
        ShownList shown;
        // Only the files are needed here: the test sends no mouse or key events, so it does not
        // wait for the window.
        QVERIFY(shown.made);
        QVERIFY(shown.drive.createFiles({"Other/x.mp3", "Other/y.mp3"}));
        FileListBox& list = shown.list;
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        // Two rows are selected and a third is made current, so the state to be cleared differs
        // from the fresh one in both respects. The checks below also show that setListIndex leaves
        // the selection alone.
        list.setEntrySelected(1, true);
        list.setEntrySelected(3, true);
        list.setListIndex(4);
        QCOMPARE(selectedEntries(list), (QList<int>{1, 3}));
        QCOMPARE(list.listIndex(), 4);
        QCOMPARE(list.fileName(), QStringLiteral("e.mp3"));

        Result<> reread;
        if (how == "refresh")
            reread = list.refresh();
        else if (how == "pattern")
            reread = list.setPattern("*.mp3");
        else if (how == "same path")
            reread = list.setPath("C:\\Music");
        else
            reread = list.setPath("C:\\Other");
        QCOMPARE(reread, Result<>());

        // Without this, an emptied list would pass the check on the selection for the wrong
        // reason.
        QVERIFY(list.count() > 0);
        QCOMPARE(selectedEntries(list), QList<int>{});
        // The list's own flags and the view's selection model are checked separately, as either
        // could keep old rows.
        QVERIFY(!list.selectionModel()->hasSelection());
        QCOMPARE(list.listIndex(), 0);
        QCOMPARE(list.fileName(), list.entry(0));
    }

    void emptyFolderHasNoCurrentEntry()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFolder("Empty"));
        FileListBox list(files);
        // A list that was never given a path answers just like one on an empty folder.
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.listIndex(), -1);
        // An empty folder is a successful read. Compare the missing folder in
        // folderChangedOnlyForAnotherFolder, which leaves the list empty too but returns an error.
        QCOMPARE(list.setPath("C:\\Empty"), Result<>());
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.listIndex(), -1);
        QCOMPARE(list.fileName(), QString());
        // Row 0 is already out of range here: the answer is an empty name and "not selected".
        QCOMPARE(list.entry(0), QString());
        QVERIFY(!list.isEntrySelected(0));
    }

    void selectedFlagsFollowTheUser()
    {
        ShownList shown;
        QVERIFY(shown.onMusic());
        FileListBox& list = shown.list;

        // The plain click sets the anchor at row 1, so the Shift click on row 3 selects 1 to 3.
        // The Control click on row 2 takes that row out again but still makes it current.
        clickRow(list, 1);
        QCOMPARE(selectedEntries(list), (QList<int>{1}));
        QCOMPARE(list.listIndex(), 1);
        clickRow(list, 3, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(selectedEntries(list), (QList<int>{1, 2, 3}));
        clickRow(list, 2, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(selectedEntries(list), (QList<int>{1, 3}));
        QCOMPARE(list.listIndex(), 2); // current, though not selected
        QVERIFY(!list.isEntrySelected(list.listIndex()));
        clickRow(list, 4, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(selectedEntries(list), (QList<int>{1, 3, 4}));
        QVERIFY(mirrorsTheView(list));

        // A plain click drops the earlier selection and sets a new anchor, from which two
        // Shift+Down presses reach row 2.
        clickRow(list, 0);
        QCOMPARE(selectedEntries(list), (QList<int>{0}));
        QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(selectedEntries(list), (QList<int>{0, 1, 2}));
        // Selecting everything leaves row 2 current, which is why the plain Down key then lands on
        // row 3 and selects it alone.
        QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectedEntries(list), (QList<int>{0, 1, 2, 3, 4}));
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(selectedEntries(list), (QList<int>{3}));
        QVERIFY(mirrorsTheView(list));

        // Code selects through the same model.
        list.setEntrySelected(0, true);
        // Row 0 was added while row 3 was still selected, so setEntrySelected changes one row and
        // leaves the rest. Taking row 3 away leaves row 0.
        list.setEntrySelected(3, false);
        QCOMPARE(selectedEntries(list), (QList<int>{0}));
        // One before the first row and one past the last both answer false.
        QVERIFY(!list.isEntrySelected(-1));
        QVERIFY(!list.isEntrySelected(list.count()));
        list.close();
    }

    void folderChangedOnlyForAnotherFolder()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3", "Other/c.mp3"}));
        FileListBox list(files);
        QSignalSpy folderChanged(&list, &FileListBox::folderChanged);
        // Holds the entry count seen at each signal, which shows whether the signal comes before
        // or after the new entries are in place.
        QList<int> countsInHandler;
        connect(&list, &FileListBox::folderChanged, &list, [&] { countsInHandler << list.count(); });

        // Moving from no folder to the first one counts as a change.
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        QCOMPARE(folderChanged.count(), 1);
        QCOMPARE(list.path(), QStringLiteral("C:\\Music"));
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        // The drive letter's case, the direction of the slashes and a trailing separator do not
        // make another folder.
        QCOMPARE(list.setPath("c:/Music/"), Result<>()); // the same folder written otherwise
        QCOMPARE(list.setPattern("*.mp3"), Result<>());
        QCOMPARE(list.refresh(), Result<>());
        // Four more calls have read the same folder, by path, pattern and refresh, and the count
        // has not moved.
        QCOMPARE(folderChanged.count(), 1);
        QCOMPARE(list.setPath("C:\\Other"), Result<>());
        QCOMPARE(folderChanged.count(), 2);
        // The handler runs inside setPath and sees the entries already read.
        QCOMPARE(countsInHandler, (QList<int>{2, 1}));

        // A folder that cannot be read is still another folder: the event comes, the list is empty.
        const Result<> shown = list.setPath("C:\\Missing");
        // The path has changed although the read failed, so a handler must be ready for an empty
        // list.
        QVERIFY(!shown);
        QCOMPARE(folderChanged.count(), 3);
        QCOMPARE(countsInHandler.last(), 0);
    }

    void vanishedFolderEmptiesTheList()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3"}));
        FileListBox list(files);
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        QCOMPARE(list.count(), 2);
        // Row 1 is selected so that the check after the refresh can show that no flag outlives its
        // entry.
        list.setEntrySelected(1, true);

        QVERIFY(QDir(drive.host("Music")).removeRecursively());
        QCOMPARE(list.count(), 2); // nothing changes until the list reads again
        const Result<> shown = list.refresh();
        QVERIFY(!shown);
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.listIndex(), -1);
        QCOMPARE(list.fileName(), QString());
        QVERIFY(!list.isEntrySelected(1));
        // The list keeps its path after the failed read, so it still says which folder it stands
        // for.
        QCOMPARE(list.path(), QStringLiteral("C:\\Music"));
    }

    void userClicksAndKeys()
    {
        ShownList shown;
        QVERIFY(shown.onMusic());
        FileListBox& list = shown.list;
        QSignalSpy clicked(&list, &FileListBox::entryClicked);
        QSignalSpy doubleClicked(&list, &FileListBox::entryDoubleClicked);
        QSignalSpy released(&list, &FileListBox::mouseReleased);
        QWidget* viewport = list.viewport();

        // The handler of a click sees the clicked entry as current and selected.
        QList<bool> selectedInHandler;
        // The handler records whether the current entry is selected at the moment of the signal.
        // If the click were reported before the selection was updated, it would record false.
        connect(&list, &FileListBox::entryClicked, &list,
                [&] { selectedInHandler << list.isEntrySelected(list.listIndex()); });
        clickRow(list, 2);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(list.listIndex(), 2);
        QCOMPARE(selectedInHandler, QList<bool>{true});
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.last().at(0).value<Qt::MouseButton>(), Qt::LeftButton);

        // Below the last entry: no entry, no click, but the release is reported.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(10, viewport->height() - 2));
        // The click count stays at 1 while the release count grows: a release is reported wherever
        // it happens in the viewport.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(released.count(), 2);

        // The first press makes row 3 current and counts as a click. The second press arrives as a
        // double-click and adds no further click.
        doubleClick(viewport, Qt::LeftButton, centreOf(list, 3));
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(clicked.count(), 2); // its first press
        QCOMPARE(list.listIndex(), 3);

        // Moving the focus mark with the keyboard is a click; a key that moves nothing is not.
        const int clicksBefore = int(clicked.count());
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(list.listIndex(), 2);
        QCOMPARE(clicked.count(), clicksBefore + 1);
        // Home moves from row 2 to row 0 and is one click. The Up key then has nowhere to go and
        // adds none, so the total since clicksBefore is two, not three.
        QTest::keyClick(&list, Qt::Key_Home);
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(clicked.count(), clicksBefore + 2);
        list.close();
    }

    void rightAndMiddleButtonsLeaveTheCurrentEntry()
    {
        ShownList shown;
        QVERIFY(shown.onMusic());
        FileListBox& list = shown.list;
        QWidget* viewport = list.viewport();
        // Makes row 1 current and selected before the spies exist, so their counts start at zero
        // and hold only what the other buttons cause.
        clickRow(list, 1);
        QSignalSpy clicked(&list, &FileListBox::entryClicked);
        QSignalSpy released(&list, &FileListBox::mouseReleased);

        // The handler of the release finds the list as the user left it, with the menu's entry current.
        QList<int> currentInHandler;
        connect(&list, &FileListBox::mouseReleased, &list, [&] { currentInHandler << list.listIndex(); });
        clickRow(list, 3, Qt::RightButton);
        clickRow(list, 4, Qt::MiddleButton);
        doubleClick(viewport, Qt::RightButton, centreOf(list, 4));
        // One release from the right click, one from the middle click and two from the
        // double-click make four.
        QCOMPARE(released.count(), 4);
        QCOMPARE(released.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(released.at(1).at(0).value<Qt::MouseButton>(), Qt::MiddleButton);
        QCOMPARE(released.at(3).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        // At each release row 1 was still current, even though the buttons were pressed over rows
        // 3 and 4.
        QCOMPARE(currentInHandler, (QList<int>{1, 1, 1, 1}));
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(list.listIndex(), 1);
        // The selection stays as the left click made it, besides the current entry.
        QCOMPARE(selectedEntries(list), QList<int>{1});
        list.close();
    }

    void keyPressedCarriesTheCharacterBeforeTheListActs_data()
    {
        // A row gives either a key code or a text to type. The expected codes are those the
        // keyPressed signal should carry, none for a key without a character.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Qt::Key>>("codes");
        QTest::newRow("Return") << int(Qt::Key_Return) << QString() << QList<Qt::Key>{Qt::Key_Return};
        // The keypad key is reported as Key_Return, so a handler has one code to test for both
        // keys.
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << QString() << QList<Qt::Key>{Qt::Key_Return};
        QTest::newRow("a letter") << 0 << "d" << QList<Qt::Key>{Qt::Key_D};
        QTest::newRow("Escape") << int(Qt::Key_Escape) << QString() << QList<Qt::Key>{Qt::Key_Escape};
        QTest::newRow("no character: Down") << int(Qt::Key_Down) << QString() << QList<Qt::Key>{};
    }
    void keyPressedCarriesTheCharacterBeforeTheListActs()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QList<Qt::Key>, codes);
        ShownList shown;
        QVERIFY(shown.onMusic());
        FileListBox& list = shown.list;
        QSignalSpy pressed(&list, &FileListBox::keyPressed);
        QList<int> currentInHandler;
        connect(&list, &FileListBox::keyPressed, &list, [&] { currentInHandler << list.listIndex(); });

        // keyClick sends one key by its code, while keyClicks types a text character by character.
        if (text.isEmpty())
            QTest::keyClick(&list, Qt::Key(key));
        else
            QTest::keyClicks(&list, text);

        QList<Qt::Key> seen;
        for (const QList<QVariant>& arguments : pressed)
            seen << arguments.at(0).value<Qt::Key>();
        // For the Down row both sides are empty: the key still reaches the list, but no signal is
        // sent.
        QCOMPARE(seen, codes);
        // The key reached the list after the event: typing "d" finds d.mp3.
        QCOMPARE(currentInHandler, QList<int>(codes.size(), 0));
        // The handler saw row 0 for this same key, and d.mp3 is row 3, so the search ran after the
        // signal.
        if (!text.isEmpty())
            QCOMPARE(list.fileName(), QStringLiteral("d.mp3"));
        list.close();
    }

    // Whatever another program does to the folder before a re-read shows in that re-read, by any
    // of the three ways a list reads again.
    void rereadShowsWhatAnotherProgramChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reread");
        QTest::addColumn<QStringList>("expected");
        // Three ways times six changes give 18 rows.
        const QStringList ways{"refresh", "same path", "new pattern"};
        for (const QString& way : ways) {
            const auto row = [&](const char* change, const QStringList& expected) {
                QTest::addRow("%s, %s", change, qPrintable(way)) << QString::fromLatin1(change) << way << expected;
            };
            row("file created", {"a.mp3", "b.mp3", "c.mp3", "n.mp3"});
            row("file removed", {"a.mp3", "c.mp3"});
            row("file renamed", {"a.mp3", "c.mp3", "z.mp3"});
            row("folder swapped for another", {"x.mp3"});
            row("parent swapped for another", {"y.mp3"});
            // The subfolder is named Sub.mp3 and so matches the pattern. It must stay out because
            // it is a folder.
            row("subfolder made", {"a.mp3", "b.mp3", "c.mp3"});
        }
    }
    void rereadShowsWhatAnotherProgramChanged()
    {
        QFETCH(QString, change);
        QFETCH(QString, reread);
        QFETCH(QStringList, expected);
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFiles({"Box/Music/a.mp3", "Box/Music/b.mp3", "Box/Music/c.mp3"}));
        FileListBox list(files);
        // The pattern is set in lower case so that the later "*.MP3" is a different text that
        // matches the same names. The expected lists then hold for the new pattern too.
        QCOMPARE(list.setPattern("*.mp3"), Result<>());
        QCOMPARE(list.setPath("C:\\Box\\Music"), Result<>());
        QCOMPARE(entries(list), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));

        // Plain system calls, as any other program makes them.
        const QByteArray music = QFile::encodeName(drive.host("Box/Music"));
        const QByteArray box = QFile::encodeName(drive.host("Box"));
        if (change == QLatin1String("file created")) {
            QVERIFY(createRawFile(music + "/n.mp3"));
        } else if (change == QLatin1String("file removed")) {
            QCOMPARE(::unlink(music + "/b.mp3"), 0);
        } else if (change == QLatin1String("file renamed")) {
            QCOMPARE(::rename(music + "/b.mp3", music + "/z.mp3"), 0);
        } else if (change == QLatin1String("folder swapped for another")) {
            // The path stays the same, but the folder behind it is another one, holding x.mp3
            // alone.
            QCOMPARE(::rename(music, box + "/Old"), 0);
            QCOMPARE(::mkdir(music, 0755), 0);
            QVERIFY(createRawFile(music + "/x.mp3"));
        } else if (change == QLatin1String("parent swapped for another")) {
            // The folder itself sees no event: only its path now leads elsewhere.
            const QByteArray moved = QFile::encodeName(drive.host("Moved"));
            // Music moves along inside Box, and both levels are then made afresh, the parent first
            // because mkdir makes one level only.
            QCOMPARE(::rename(box, moved), 0);
            QCOMPARE(::mkdir(box, 0755), 0);
            QCOMPARE(::mkdir(music, 0755), 0);
            QVERIFY(createRawFile(music + "/y.mp3"));
        } else {
            QCOMPARE(::mkdir(music + "/Sub.mp3", 0755), 0); // a folder is no file entry
        }

        // The list still shows its old three names here. Row 1 is selected and made current so
        // that a list that keeps either one after the re-read is noticed.
        list.setEntrySelected(1, true);
        list.setListIndex(1);
        if (reread == QLatin1String("refresh"))
            QCOMPARE(list.refresh(), Result<>());
        else if (reread == QLatin1String("same path"))
            QCOMPARE(list.setPath("C:\\Box\\Music"), Result<>());
        else
            QCOMPARE(list.setPattern("*.MP3"), Result<>());
        QCOMPARE(entries(list), expected);
        QCOMPARE(selectedEntries(list), QList<int>());
        QCOMPARE(list.listIndex(), 0);
    }

    // A folder whose own permissions another program took away is read again, and the read's
    // refusal shows: never the names held from before.
    void folderMadeUnreadableIsReadAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reread");
        // Three ways times three changes give nine rows. Those with another owner are skipped
        // unless the test runs as root.
        for (const char* way : {"refresh", "same path", "new pattern"}) {
            for (const char* change : {"no permissions", "search only", "another owner"})
                QTest::addRow("%s, %s", change, way) << QString::fromLatin1(change) << QString::fromLatin1(way);
        }
    }
    void folderMadeUnreadableIsReadAgain()
    {
        QFETCH(QString, change);
        QFETCH(QString, reread);
        const bool root = ::geteuid() == 0;
        if (change == QLatin1String("another owner") && !root)
            QSKIP("giving a folder to another owner needs root");
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3"}));
        const QByteArray music = QFile::encodeName(drive.host("Music"));
        // Gives the folder back its owner and mode even when a failed check ends the test early.
        // It is declared after drive and so runs before it, when the drive still has to remove the
        // folder's contents. The owner is restored only for root, who alone could have changed it.
        struct Restore {
            QByteArray path;
            bool root;
            ~Restore()
            {
                if (root) [[maybe_unused]]
                    const int owned = ::chown(path.constData(), 0, 0);
                ::chmod(path.constData(), 0755);
            }
        } restore{music, root};
        FileListBox list(files);
        QCOMPARE(list.setPattern("*.mp3"), Result<>());
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        QCOMPARE(entries(list), (QStringList{"a.mp3", "b.mp3"}));

        if (change == QLatin1String("no permissions")) {
            QCOMPARE(::chmod(music.constData(), 0), 0);
        } else if (change == QLatin1String("search only")) {
            // Search permission alone lets known names be opened, but the folder cannot be listed.
            QCOMPARE(::chmod(music.constData(), 0100), 0);
        } else {
            // Mode 0700 gives rights to the owner only, so once the folder belongs to another user
            // id, this process has none of its own left.
            QCOMPARE(::chmod(music.constData(), 0700), 0);
            QCOMPARE(::chown(music.constData(), 65534, 65534), 0);
        }

        // Declared outside the block so that the result is still there for the checks that follow
        // it.
        Result<> shown;
        {
            // Root passes over permission bits; the list reads as a user would.
            const WithoutAccessOverride asUser;
            // If the override were still in force, a process running as root would read the folder
            // anyway, and the checks below would fail for a reason unrelated to the list.
            QVERIFY(asUser.isDropped());
            if (reread == QLatin1String("refresh"))
                shown = list.refresh();
            else if (reread == QLatin1String("same path"))
                shown = list.setPath("C:\\Music");
            else
                shown = list.setPattern("*.MP3");
        }
        // The refusal reaches the caller as error 70 whichever call did the reading, and the two
        // names listed before are gone.
        QCOMPARE(errorNumberOf(shown), 70);
        QCOMPARE(entries(list), QStringList());
        QCOMPARE(list.listIndex(), -1);
    }

    // A folder nobody changed is not read again: a new pattern filters the names held, and a
    // refresh keeps them; each still selects nothing and starts at the first entry.
    void unchangedFolderIsNotReadAgain()
    {
        TestDrive drive;
        HostFileSystem host(drive.drives());
        FaultyFileSystem files(host); // counts the reads
        QVERIFY(
            drive.createFiles({"Music/b.txt", "Music/a.mp3", "Music/C.MP3", "Music/track10.mp3", "Music/track9.mp3"}));
        FileListBox list(files);
        QCOMPARE(list.setPattern("*.mp3"), Result<>());
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        // Setting a pattern with no path yet reads nothing, so the single read is the one setPath
        // made.
        QCOMPARE(files.count(FaultyFileSystem::Op::ListFiles), 1);
        QCOMPARE(entries(list), (QStringList{"a.mp3", "C.MP3", "track9.mp3", "track10.mp3"}));

        list.selectAll();
        list.setListIndex(2);
        QCOMPARE(list.selectedCount(), 4);
        // b.txt was not among the entries shown for "*.mp3". That it appears without another read
        // means the list holds the folder's names, not just the matching ones.
        QCOMPARE(list.setPattern("*.txt"), Result<>());
        QCOMPARE(entries(list), QStringList{"b.txt"});
        QCOMPARE(list.selectedCount(), 0);
        // The capital T finds the lower-case names, as patterns ignore case here as well.
        QCOMPARE(list.setPattern("T*"), Result<>());
        QCOMPARE(entries(list), (QStringList{"track9.mp3", "track10.mp3"}));
        list.selectAll();
        QCOMPARE(list.refresh(), Result<>());
        // Another spelling of the same path also goes without a read.
        QCOMPARE(list.setPath("c:\\Music\\"), Result<>());
        QCOMPARE(entries(list), (QStringList{"track9.mp3", "track10.mp3"}));
        QCOMPARE(list.selectedCount(), 0);
        QCOMPARE(selectedEntries(list), QList<int>());
        QCOMPARE(list.listIndex(), 0);
        // Still the first read, after two patterns, a refresh and a repeated path.
        QCOMPARE(files.count(FaultyFileSystem::Op::ListFiles), 1);

        // A new file in the folder ends this: the next refresh reads for the second time, and the
        // pattern "T*" still applies to the result.
        QVERIFY(drive.createFiles({"Music/track1.mp3"}));
        QCOMPARE(list.refresh(), Result<>());
        QCOMPARE(files.count(FaultyFileSystem::Op::ListFiles), 2);
        QCOMPARE(entries(list), (QStringList{"track1.mp3", "track9.mp3", "track10.mp3"}));
    }

    // A batch in the list's folder: no watch stays on the folder while it runs (each rename would
    // pay for the event it queues), even the one the folder list's pass keeps for the next
    // listing; after it, the list is read again for real, so what another program made during the
    // batch is listed, and the folder is watched again.
    void batchLetsTheWatchGoAndReadsAgainAfter()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3", "Music/c.mp3"}));
        const QByteArray music = QFile::encodeName(drive.host("Music"));
        FileListBox list(files);
        QCOMPARE(list.setPattern("*.mp3"), Result<>());
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        QVERIFY(files.listFolders("C:\\Music").ok()); // the folder list shows the same folder again
        // The list and listFolders both looked at this folder, yet there must be one watch on it,
        // not two.
        QCOMPARE(inotifyWatchesOn(music), 1);

        // The watch has to be gone as soon as the batch exists, before its first rename.
        std::unique_ptr<RenameBatch> batch = list.beginBatch("C:\\Music");
        QCOMPARE(inotifyWatchesOn(music), 0);
        QCOMPARE(batch->rename("a.mp3", "x.mp3"), Result<>());
        // No watch is there to report this file, so only a real read afterwards can find it.
        QVERIFY(createRawFile(music + "/n.mp3")); // another program, between two entries
        QCOMPARE(batch->rename("b.mp3", "y.mp3"), Result<>());
        QCOMPARE(batch->finish(), Result<>());
        batch.reset();
        // Finishing and destroying the batch does not bring the watch back. The refresh below
        // does, as part of reading the folder again.
        QCOMPARE(inotifyWatchesOn(music), 0);

        QCOMPARE(list.refresh(), Result<>());
        QCOMPARE(entries(list), (QStringList{"c.mp3", "n.mp3", "x.mp3", "y.mp3"}));
        QCOMPARE(inotifyWatchesOn(music), 1);
        QVERIFY(createRawFile(music + "/m.mp3")); // the watch that came back sees the next change
        // The second refresh has to find m.mp3, which was made after the first one had read the
        // folder.
        QCOMPARE(list.refresh(), Result<>());
        QCOMPARE(entries(list), (QStringList{"c.mp3", "m.mp3", "n.mp3", "x.mp3", "y.mp3"}));
    }

    // The batch takes the names the list holds for its case look-ups only while the watch vouches
    // for them: an entry another program made since the list was read still takes its name in
    // every letter case.
    void batchFindsNamesTakenInAnotherCase_data()
    {
        // The folder and the pipe are never entries of the list, but they occupy a name in the
        // folder all the same, so a check against the shown entries alone would miss them.
        QTest::addColumn<QString>("made");    // the entry that holds the new name in capitals
        QTest::addColumn<bool>("beforeRead"); // made before the list was read, or after
        QTest::newRow("a subfolder, listed") << "folder" << true;
        QTest::newRow("a subfolder made after the read") << "folder" << false;
        QTest::newRow("a file made after the read") << "file" << false;
        QTest::newRow("a pipe, listed") << "pipe" << true;
        QTest::newRow("a pipe made after the read") << "pipe" << false;
    }
    void batchFindsNamesTakenInAnotherCase()
    {
        QFETCH(QString, made);
        QFETCH(bool, beforeRead);
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFiles({"Music/a.mp3"}));
        // Differs from the new name p_a.mp3 only in letter case. A host file system that tells
        // case apart would accept both, so it is the batch that has to refuse.
        const QByteArray taken = QFile::encodeName(drive.host("Music")) + "/P_A.MP3";
        // Returns true when the entry was made, so that one QVERIFY serves the three kinds.
        const auto make = [&] {
            if (made == QLatin1String("folder"))
                return ::mkdir(taken.constData(), 0755) == 0;
            if (made == QLatin1String("pipe"))
                return ::mkfifo(taken.constData(), 0644) == 0;
            return createRawFile(taken);
        };
        if (beforeRead)
            QVERIFY(make());
        FileListBox list(files);
        QCOMPARE(list.setPattern("*.mp3"), Result<>());
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        // Made after the list has read the folder, the entry is missing from the names it holds,
        // and the batch must not rely on those.
        if (!beforeRead)
            QVERIFY(make());

        const std::unique_ptr<RenameBatch> batch = list.beginBatch("C:\\Music");
        // The rename is refused with error 58. The two checks after it show that the file keeps
        // its old name and that nothing appeared under the new one.
        QCOMPARE(errorNumberOf(batch->rename("a.mp3", "p_a.mp3")), 58);
        QVERIFY(QFile::exists(drive.host("Music/a.mp3")));
        QVERIFY(!QFile::exists(drive.host("Music/p_a.mp3")));
    }

    // One count of the selection, kept by the model as the user selects and deselects.
    void selectedCountFollowsTheSelection()
    {
        ShownList shown;
        QVERIFY(shown.made);
        FileListBox& list = shown.list;
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        QCOMPARE(list.selectedCount(), 0);
        // From 5, taking away rows 1 and 3 gives 3, and the repeated call for row 3 must not lower
        // it to 2. Selecting row 1 again gives 4.
        list.selectAll();
        QCOMPARE(list.selectedCount(), 5);
        list.setEntrySelected(1, false);
        list.setEntrySelected(3, false);
        list.setEntrySelected(3, false); // twice: no change
        QCOMPARE(list.selectedCount(), 3);
        list.setEntrySelected(1, true);
        QCOMPARE(list.selectedCount(), 4);
        QCOMPARE(selectedEntries(list), (QList<int>{0, 1, 2, 4}));
        // The count, the flags and the view's selection model must agree after these changes.
        QVERIFY(mirrorsTheView(list));
        list.clearSelection();
        QCOMPARE(list.selectedCount(), 0);
        list.close();
    }

    void listsAHundredThousandFiles()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFolder("Many"));
        const QByteArray folder = QFile::encodeName(drive.host("Many"));
        constexpr int total = 100000;
        // The numbers carry no leading zeros, so natural and bytewise order differ widely across
        // these names.
        for (int i = 0; i < total; ++i)
            QVERIFY(createRawFile(folder + "/file" + QByteArray::number(i) + ".mp3"));

        FileListBox list(files);
        list.resize(200, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The pattern is set before the path, so the timed setPath call includes matching the
        // names as well as reading and sorting them.
        QCOMPARE(list.setPattern("*.mp3"), Result<>());

        // The times are only reported. No check depends on them, so a slow machine does not fail
        // the test.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(list.setPath("C:\\Many"), Result<>());
        const qint64 listed = timer.elapsed();
        QCoreApplication::processEvents(); // lay out and paint the first page
        const qint64 shownFirst = timer.elapsed();
        // The jump to the end makes the view lay out and paint the last rows, which the third time
        // includes.
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const qint64 scrolled = timer.elapsed();
        qInfo("100000 files: read, matched and sorted in %lld ms, first page shown at %lld ms, "
              "scrolled to the end at %lld ms",
              listed, shownFirst, scrolled);

        QCOMPARE(list.count(), total);
        QCOMPARE(list.entry(0), QStringLiteral("file0.mp3"));
        // Bytewise order would put file10.mp3 at this row, after file0 and file1.
        QCOMPARE(list.entry(2), QStringLiteral("file2.mp3"));
        QCOMPARE(list.entry(10), QStringLiteral("file10.mp3"));
        QCOMPARE(list.entry(total - 1), QStringLiteral("file99999.mp3"));
        QCOMPARE(list.listIndex(), 0);
        // The viewport is 300 pixels high at most, which holds far fewer than 100 rows, so after
        // the scroll the row in its middle must lie among the last 100.
        QVERIFY(list.indexAt(list.viewport()->rect().center()).row() > total - 100);

        QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
        // The first and last rows stand for the whole selection, which saves a walk over 100000
        // rows.
        QVERIFY(list.isEntrySelected(0) && list.isEntrySelected(total - 1));
        list.close();
    }
};

// Supplies main(), with the QApplication that the widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestFileListBox)
#include "tst_filelistbox.moc"
