// SPDX-License-Identifier: GPL-3.0-or-later

#include "DirListBox.h"
#include "DriveTable.h"
#include "FolderKeepingSuite.h"
#include "HostFileSystem.h"
#include "MainWindowFixture.h"
#include "ResultText.h"
#include "TestDrive.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drive C and a second ready drive E, each over its own temporary folder.
struct TwoDrives {
    // Members are built in this order and each needs the ones before it: the table is given the
    // folders' paths and the file system is given the table. They go in reverse, so the folders
    // are removed last.
    QTemporaryDir c;
    QTemporaryDir e;
    DriveTable table{{Drive{QLatin1Char('C'), c.path(), QString(), true},
                      Drive{QLatin1Char('E'), e.path(), QStringLiteral("Data"), true}}};
    HostFileSystem files{table};
};

QStringList entryTexts(const DirListBox& list)
{
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        texts << list.model()->index(row, 0).data().toString();
    return texts;
}

// The first row with exactly this text wins, and ancestors come before subfolders. With no match
// the index is invalid: its data() is empty and doubleClick() refuses it, so a missing entry shows
// as a failed check in the calling test.
QModelIndex entryNamed(const DirListBox& list, const QString& name)
{
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        if (index.data().toString() == name)
            return index;
    }
    return QModelIndex();
}

// False when there is no such entry to click.
[[nodiscard]] bool doubleClick(DirListBox& list, const QModelIndex& index)
{
    if (!index.isValid())
        return false;
    // What a user's double-click sends: press, release, double-click, release.
    const QPoint centre = list.visualRect(index).center();
    // visualRect() gives viewport coordinates, and an item view takes its mouse events through the
    // viewport, so the events are sent there and not to the list itself.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

// Drive C with Music holding Rock and Jazz, made before the list reads it.
struct MusicFolders {
    MusicFolders() { made = drive.createFolder("Music/Rock") && drive.createFolder("Music/Jazz"); }
    TestDrive drive;
    bool made = false;
};

// A folder list over MusicFolders.
struct MusicList : MusicFolders {
    // The base class is complete before these members are built, so the folders exist by the time
    // the list does. `files` stands before `list` because the list's constructor is given it.
    HostFileSystem files{drive.drives()};
    DirListBox list{drive.drives(), files};

    // Shows the list on C:\Music; false when it does not come up there.
    [[nodiscard]] bool shown()
    {
        list.resize(200, 300);
        list.show();
        // Checked from left to right, stopping at the first failure: folders made, window exposed,
        // path accepted. The clicks are aimed with visualRect(), so the list has to be laid out on
        // screen before a test goes on.
        return made && QTest::qWaitForWindowExposed(&list) && list.setPath("C:\\Music").ok();
    }
};
} // namespace

// Each test builds a drive, a file system and a list of its own. What they share is the process's
// current folder: a new list starts from it and a bare drive text can lead to it, so tests about
// either set it first.
class TestDirListBox : public FolderKeepingSuite {
    Q_OBJECT
private slots:
    // The list must not jump while the user navigates: a folder without subfolders has rows as
    // high as one with them, and the font decides the height, not the icons of the last row.
    void rowsKeepOneHeightWhileNavigating()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFolder("Music/Rock/Live"));
        QVERIFY(drive.createFolder("Music/Jazz"));
        DirListBox list(drive.drives(), files);
        list.resize(133, 201);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const auto rowHeights = [&list] {
            QList<int> heights;
            for (int row = 0; row < list.model()->rowCount(); ++row)
                heights << list.visualRect(list.model()->index(row, 0)).height();
            return heights;
        };
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        const QList<int> withSubfolders = rowHeights();
        QCOMPARE(withSubfolders.size(), 4); // C:\, Music, Jazz, Rock
        QCOMPARE(list.setPath("C:\\Music\\Jazz"), Result<>());
        const QList<int> without = rowHeights();
        QCOMPARE(without.size(), 3);
        // Both lists are held against one number, the height of Music's first row. If that were 17
        // pixels, Jazz would have to give 17 three times and Music 17 four times; heights that
        // agreed only within each folder would fail.
        QCOMPARE(without, QList<int>(3, withSubfolders.first()));
        QCOMPARE(withSubfolders, QList<int>(4, withSubfolders.first()));
        // About a line of text: no row is padded out to twice the font's height.
        QVERIFY2(without.first() < 2 * list.fontMetrics().height(), qPrintable(QString::number(without.first())));
    }

    void startsInTheCurrentFolder()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFolder("Music/Rock"));
        // Has to come before the list, which takes its starting folder from the process while it
        // is built.
        QVERIFY(QDir::setCurrent(drive.host("Music/Rock")));
        DirListBox list(drive.drives(), files);
        QCOMPARE(list.path(), QStringLiteral("C:\\Music\\Rock"));
    }

    void startsAtTheRootWhenTheCurrentFolderIsOnNoDrive()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QTemporaryDir outside;
        QVERIFY(QDir::setCurrent(outside.path()));
        DirListBox list(drive.drives(), files);
        QCOMPARE(list.path(), QStringLiteral("C:\\"));
    }

    void entriesAreAncestorsThenSubfoldersInNaturalOrder()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        // The names tell natural order from plain text order: comparing character by character
        // would put track10 before track2, and comparing with case would put Beta before alpha.
        QVERIFY(drive.createFolder("Music/Rock/track10"));
        QVERIFY(drive.createFolder("Music/Rock/track2"));
        QVERIFY(drive.createFolder("Music/Rock/Beta"));
        QVERIFY(drive.createFolder("Music/Rock/alpha"));
        QVERIFY(drive.createFolder("Music/Rock/.hidden"));
        QVERIFY(drive.createFiles({"Music/Rock/song.mp3", "Music/top.mp3"}));
        DirListBox list(drive.drives(), files);
        QCOMPARE(list.setPath("C:\\Music\\Rock"), Result<>());

        const QStringList texts = entryTexts(list);
        QCOMPARE(texts.mid(0, 3), (QStringList{"C:\\", "Music", "Rock"}));
        QStringList subfolders = texts.mid(3); // no files among them
        // removeOne() is false when the text is absent, so this checks that the hidden folder is
        // listed. Taking it out leaves its place in the order open.
        QVERIFY(subfolders.removeOne(".hidden"));
        QCOMPARE(subfolders, (QStringList{"alpha", "Beta", "track2", "track10"}));

        QStringList paths;
        QList<int> levels;
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            paths << list.model()->index(row, 0).data(DirListBox::FolderPathRole).toString();
            levels << list.model()->index(row, 0).data(DirListBox::LevelRole).toInt();
        }
        QCOMPARE(paths.mid(0, 3), (QStringList{"C:\\", "C:\\Music", "C:\\Music\\Rock"}));
        QCOMPARE(entryNamed(list, "track10").data(DirListBox::FolderPathRole).toString(),
                 QStringLiteral("C:\\Music\\Rock\\track10"));
        // The level counts the steps down from the root: 0 for C:\, 1 for Music, 2 for Rock, then
        // 3 for each of Rock's five subfolders, the hidden one included.
        QCOMPARE(levels, (QList<int>{0, 1, 2, 3, 3, 3, 3, 3}));
        QCOMPARE(list.currentIndex().row(), 2); // the current folder
        QVERIFY(!list.model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    void rootListsItsSubfolders()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFolder("Music"));
        DirListBox list(drive.drives(), files);
        QCOMPARE(list.setPath("c:/Music/.."), Result<>());
        QCOMPARE(list.path(), QStringLiteral("C:\\"));
        QCOMPARE(entryTexts(list), (QStringList{"C:\\", "Music"}));
        QCOMPARE(list.currentIndex().row(), 0);
    }

    void pathIsWrittenInOneForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "C:\\Music\\Rock"
                               << "C:\\Music\\Rock";
        QTest::newRow("trailing separator") << "C:\\Music\\Rock\\"
                                            << "C:\\Music\\Rock";
        QTest::newRow("lower case, slashes, runs") << "c:/Music//Rock"
                                                   << "C:\\Music\\Rock";
        // The single dot drops out and the first Rock is undone by the two dots after it, which
        // leaves C:\Music\Rock.
        QTest::newRow("dot segments") << "C:\\Music\\.\\Rock\\..\\Rock"
                                      << "C:\\Music\\Rock";
        QTest::newRow("root") << "c:\\"
                              << "C:\\";
    }
    void pathIsWrittenInOneForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFolder("Music/Rock"));
        DirListBox list(drive.drives(), files);
        QCOMPARE(list.setPath(text), Result<>());
        QCOMPARE(list.path(), expected);
    }

    void failedWriteChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        // The number follows what fails first: 68 for a drive that is unknown or not ready, 76 for
        // a folder that cannot be shown on a ready drive or a text that names no drive. D:\Music
        // gives 68, so the drive is judged before the folder.
        QTest::addColumn<int>("error");
        QTest::newRow("drive text, not ready") << "d: [CD]" << 68;
        QTest::newRow("drive letter, not ready") << "D:" << 68;
        QTest::newRow("folder on a drive not ready") << "D:\\Music" << 68;
        QTest::newRow("unknown drive") << "q:" << 68;
        QTest::newRow("missing folder") << "C:\\Music\\Jazz" << 76;
        QTest::newRow("a file, not a folder") << "C:\\Music\\song.mp3" << 76;
        QTest::newRow("no drive-letter path") << "Music" << 76;
        QTest::newRow("empty") << "" << 76;
    }
    void failedWriteChangesNothing()
    {
        QFETCH(QString, text);
        QFETCH(int, error);
        TestDrive drive;
        HostFileSystem files(drive.drives());
        // Creating the files creates their folders too. The row that names a file needs song.mp3
        // to exist, and Rock gives Music a subfolder whose entry a failed write could disturb.
        QVERIFY(drive.createFiles({"Music/song.mp3", "Music/Rock/a.mp3"}));
        DirListBox list(drive.drives(), files);
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        const QStringList before = entryTexts(list);

        QSignalSpy changed(&list, &DirListBox::changed);
        const Result<> shown = list.setPath(text);
        QCOMPARE(errorNumberOf(shown), error);
        QCOMPARE(list.path(), QStringLiteral("C:\\Music"));
        QCOMPARE(entryTexts(list), before);
        QCOMPARE(changed.count(), 0);
    }

    void changedOnEveryChangeOfFolderOnly()
    {
        TestDrive drive;
        HostFileSystem files(drive.drives());
        QVERIFY(drive.createFolder("Music/Rock"));
        DirListBox list(drive.drives(), files);
        QCOMPARE(list.setPath("C:\\"), Result<>());

        QSignalSpy changed(&list, &DirListBox::changed);
        QStringList seenInHandler;
        // Reading the path inside the handler shows that the new folder is already in place when
        // changed() is raised. Four writes follow, but only the two that move to another folder
        // leave an entry.
        connect(&list, &DirListBox::changed, &list, [&] { seenInHandler << list.path(); });
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(list.setPath("c:\\Music\\"), Result<>()); // the same folder
        QCOMPARE(changed.count(), 1);
        QCOMPARE(list.setPath("c:"), Result<>()); // the drive's current folder is this one
        QCOMPARE(changed.count(), 1);
        QCOMPARE(list.setPath("C:\\Music\\Rock"), Result<>());
        QCOMPARE(seenInHandler, (QStringList{"C:\\Music", "C:\\Music\\Rock"}));
    }

    void driveTextShowsTheDrivesCurrentFolder()
    {
        TwoDrives drives;
        QVERIFY(QDir().mkpath(drives.c.path() + "/Music"));
        QVERIFY(QDir().mkpath(drives.e.path() + "/Photos/2024"));
        // Keeps the process's folder off both drives, so that a bare drive text depends only on
        // what the list itself last showed there.
        QTemporaryDir outside;
        QVERIFY(QDir::setCurrent(outside.path()));
        DirListBox list(drives.table, drives.files);
        QCOMPARE(list.path(), QStringLiteral("C:\\"));

        // Never shown, the process's folder elsewhere: the root.
        QCOMPARE(list.setPath("e: [Data]"), Result<>());
        QCOMPARE(list.path(), QStringLiteral("E:\\"));
        QCOMPARE(list.setPath("E:\\Photos\\2024"), Result<>());
        QCOMPARE(list.setPath("c:"), Result<>());
        QCOMPARE(list.path(), QStringLiteral("C:\\"));
        QCOMPARE(list.setPath("C:\\Music"), Result<>());
        // Each drive keeps the folder it showed last.
        QCOMPARE(list.setPath("e: [Data]"), Result<>());
        QCOMPARE(list.path(), QStringLiteral("E:\\Photos\\2024"));
        QCOMPARE(list.setPath("C:"), Result<>());
        QCOMPARE(list.path(), QStringLiteral("C:\\Music"));

        // A remembered folder that has gone gives way to the drive's root.
        QVERIFY(QDir(drives.e.path() + "/Photos").removeRecursively());
        // A bare drive text does not name the folder, so its loss is no error: the write succeeds,
        // where one that spells out a missing folder fails with 76.
        QCOMPARE(list.setPath("e:"), Result<>());
        QCOMPARE(list.path(), QStringLiteral("E:\\"));
    }

    void driveTextShowsTheProcessFolderOnItsDrive()
    {
        TwoDrives drives;
        QVERIFY(QDir().mkpath(drives.e.path() + "/Photos"));
        QTemporaryDir outside;
        // Off both drives while the list is built, so it starts on C and has shown nothing of E.
        // The process moves to Photos only afterwards, so the answer to "e:" has to come from the
        // current folder at the time of the write.
        QVERIFY(QDir::setCurrent(outside.path()));
        DirListBox list(drives.table, drives.files);
        QVERIFY(QDir::setCurrent(drives.e.path() + "/Photos"));
        QCOMPARE(list.setPath("e:"), Result<>());
        QCOMPARE(list.path(), QStringLiteral("E:\\Photos"));
        // Not on drive C: C shows what it showed last.
        QCOMPARE(list.setPath("c:"), Result<>());
        QCOMPARE(list.path(), QStringLiteral("C:\\"));
    }

    void userOpensEntries()
    {
        MusicList music;
        QVERIFY(music.shown());
        DirListBox& list = music.list;
        QSignalSpy changed(&list, &DirListBox::changed);

        // Each entry is looked up just before its click, since opening a folder changes the rows
        // and an earlier index could no longer be relied on.
        QVERIFY(doubleClick(list, entryNamed(list, "Rock")));
        QCOMPARE(list.path(), QStringLiteral("C:\\Music\\Rock"));
        QCOMPARE(changed.count(), 1);

        QVERIFY(doubleClick(list, entryNamed(list, "C:\\")));
        QCOMPARE(list.path(), QStringLiteral("C:\\"));
        QCOMPARE(changed.count(), 2);

        // The keyboard moves the highlight without opening; Enter opens.
        QCOMPARE(list.currentIndex().data().toString(), QStringLiteral("C:\\"));
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.path(), QStringLiteral("C:\\"));
        QCOMPARE(changed.count(), 2);
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(list.path(), QStringLiteral("C:\\Music"));
        QCOMPARE(changed.count(), 3);
        QTest::keyClick(&list, Qt::Key_Down); // Jazz, before Rock
        // The keypad's Enter, where the step before used Return: both have to open. The rows are
        // C:\, Music, Jazz, Rock with the highlight starting on Music, so one Down reaches Jazz.
        QTest::keyClick(&list, Qt::Key_Enter);
        QCOMPARE(list.path(), QStringLiteral("C:\\Music\\Jazz"));
        QCOMPARE(changed.count(), 4);
        list.close();
    }

    void openingAVanishedFolderDropsItFromTheList()
    {
        MusicList music;
        QVERIFY(music.shown());
        TestDrive& drive = music.drive;
        DirListBox& list = music.list;
        QSignalSpy changed(&list, &DirListBox::changed);

        QVERIFY(QDir(drive.host("Music/Rock")).removeRecursively());
        QVERIFY(doubleClick(list, entryNamed(list, "Rock")));
        QCOMPARE(list.path(), QStringLiteral("C:\\Music"));
        // The folder shown has not changed, so nothing is raised, yet the rows are brought up to
        // date and Rock is gone. A failed setPath() leaves the rows as they were.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(entryTexts(list), (QStringList{"C:\\", "Music", "Jazz"}));
        list.close();
    }
};

QTEST_MAIN(TestDirListBox)
#include "tst_dirlistbox.moc"
