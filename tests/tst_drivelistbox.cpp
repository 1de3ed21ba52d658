// SPDX-License-Identifier: GPL-3.0-or-later

#include "ComboItems.h"
#include "DirListBox.h"
#include "DriveListBox.h"
#include "DriveTable.h"
#include "FolderKeepingSuite.h"
#include "MainWindowFixture.h"
#include "ResultText.h"
#include "TestDrive.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Drive C over one temporary folder, E (labelled) over another, D listed but not ready.
struct ThreeDrives {
    QTemporaryDir c;
    QTemporaryDir e;
    // D's root is a path inside C's folder that nothing here creates, and its last value marks it
    // not ready. volumes() gives the same path and label again, so that D stays the same drive.
    DriveTable table{{Drive{QLatin1Char('C'), c.path(), QString(), true},
                      Drive{QLatin1Char('D'), c.path() + QStringLiteral("/.not-mounted"), QStringLiteral("CD"), false},
                      Drive{QLatin1Char('E'), e.path(), QStringLiteral("Data"), true}}};

    // The host's volumes as the table was made from, and `more`; E left out unless `withE`.
    std::vector<HostVolume> volumes(bool withE, std::vector<HostVolume> more = {}) const
    {
        // The result stands for everything mounted, so a volume left out counts as gone. C is not
        // in it and stays in the table all the same. New volumes come first, ahead of D and E, and
        // still take no letter from them.
        more.push_back(HostVolume{c.path() + QStringLiteral("/.not-mounted"), QStringLiteral("CD"), false});
        if (withE)
            more.push_back(HostVolume{e.path(), QStringLiteral("Data"), true});
        return more;
    }
};

// Several tests change the table under a live list with DriveTable::follow() and watch two
// signals: changed() for a new selection, currentDriveGone() for a selected drive whose volume has
// left.
class TestDriveListBox : public FolderKeepingSuite {
    Q_OBJECT
private slots:
    void listsEveryDriveAsItsText()
    {
        ThreeDrives drives;
        DriveListBox list(drives.table);
        QCOMPARE(itemsOf(list), (QStringList{"c:", "d: [CD]", "e: [Data]"}));
        QVERIFY(!list.isEditable());
    }

    void startsOnTheDriveOfTheCurrentFolder_data()
    {
        // A key and not a path, because the temporary folders exist only once the test itself has
        // built them.
        QTest::addColumn<QString>("where"); // "c", "e" or "outside"
        QTest::addColumn<QString>("expected");
        QTest::newRow("on C") << "c"
                              << "c:";
        QTest::newRow("below E") << "e"
                                 << "e: [Data]";
        QTest::newRow("on no drive: the first") << "outside"
                                                << "c:";
    }
    void startsOnTheDriveOfTheCurrentFolder()
    {
        QFETCH(QString, where);
        QFETCH(QString, expected);
        ThreeDrives drives;
        QTemporaryDir outside;
        QVERIFY(QDir().mkpath(drives.e.path() + "/Photos/2024"));
        const QString folder = where == "c"   ? drives.c.path()
                               : where == "e" ? drives.e.path() + "/Photos/2024"
                                              : outside.path();
        // Must come before the list, which picks its drive when it is built. Photos/2024 lies two
        // levels below E's root, so the drive has to be found from a folder under the root, not
        // from the root alone.
        QVERIFY(QDir::setCurrent(folder));
        DriveListBox list(drives.table);
        QCOMPARE(list.drive(), expected);
    }

    void setDrive_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // `events` is how often changed() is raised, and `error` is 0 for success. A drive already
        // selected gives success without an event; a refused text gives an error, also without
        // one.
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("error");
        QTest::newRow("same drive as a root path") << "c:\\"
                                                   << "c:" << 0 << 0;
        QTest::newRow("same drive, upper case") << "C:"
                                                << "c:" << 0 << 0;
        QTest::newRow("drive text with label") << "e: [Data]"
                                               << "e: [Data]" << 1 << 0;
        QTest::newRow("letter alone counts") << "E"
                                             << "e: [Data]" << 1 << 0;
        // Only the letter decides: no Photos folder is made in this test, yet E is selected.
        QTest::newRow("a stored path") << "e:\\Photos\\2024"
                                       << "e: [Data]" << 1 << 0;
        // A drive that is not ready can be selected here, whereas DirListBox::setPath() turns the
        // same text down with 68.
        QTest::newRow("not ready is still a drive") << "d: [CD]"
                                                    << "d: [CD]" << 1 << 0;
        QTest::newRow("unknown letter") << "x:"
                                        << "c:" << 0 << 68;
        QTest::newRow("empty") << ""
                               << "c:" << 0 << 68;
        QTest::newRow("no letter") << "1:"
                                   << "c:" << 0 << 68;
    }
    void setDrive()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(int, events);
        QFETCH(int, error);
        ThreeDrives drives;
        DriveListBox list(drives.table);
        QCOMPARE(list.drive(), QStringLiteral("c:"));

        QSignalSpy changed(&list, &DriveListBox::changed);
        QStringList seenInHandler;
        connect(&list, &DriveListBox::changed, &list, [&] { seenInHandler << list.drive(); });
        const Result<> selected = list.setDrive(text);

        QCOMPARE(errorNumberOf(selected), error);
        QCOMPARE(list.drive(), expected);
        // Raised before setDrive returns, with the new drive already in place.
        QCOMPARE(changed.count(), events);
        QCOMPARE(seenInHandler, events ? QStringList{expected} : QStringList{});
    }

    void labelShowsItsInvisibleCharacters()
    {
        // Two volumes whose labels look alike: shown apart, reported as they are.
        QTemporaryDir c;
        QTemporaryDir e;
        QTemporaryDir f;
        DriveTable table{{Drive{QLatin1Char('C'), c.path(), QString(), true},
                          Drive{QLatin1Char('E'), e.path(), QStringLiteral("Photos"), true},
                          Drive{QLatin1Char('F'), f.path(), QStringLiteral("Photos\u200b\u202e\u3164"), true}}};
        DriveListBox list(table);
        QCOMPARE(list.itemText(1), QStringLiteral("e: [Photos]"));
        // The three characters at the end of F's label are blank or act only on the direction of
        // text, so E and F would read alike. In the item each is written as its code point.
        QCOMPARE(list.itemText(2), QStringLiteral("f: [Photos<U+200B><U+202E><U+3164>]"));
        QCOMPARE(list.setDrive(QStringLiteral("f:")), Result<>());
        QCOMPARE(list.currentText(), QStringLiteral("f: [Photos<U+200B><U+202E><U+3164>]"));
        QCOMPARE(list.drive(), QStringLiteral("f: [Photos\u200b\u202e\u3164]"));
    }

    void userPickRaisesChanged()
    {
        ThreeDrives drives;
        DriveListBox list(drives.table);
        QSignalSpy changed(&list, &DriveListBox::changed);
        // With the popup closed, an arrow key selects the neighbouring row of a combo box at once,
        // so this takes the user's way and not setDrive(). D is not ready and can be picked all
        // the same.
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.drive(), QStringLiteral("d: [CD]"));
        QCOMPARE(changed.count(), 1);
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(list.drive(), QStringLiteral("c:"));
        QCOMPARE(changed.count(), 2);
        // Already at the first drive: nothing changes, nothing is raised.
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(changed.count(), 2);
    }

    // Volumes come and go while the list shows another drive: rows come and go, no letter moves
    // and the current drive stays, raising nothing.
    void followsTheTable()
    {
        ThreeDrives drives;
        QTemporaryDir f;
        QTemporaryDir g;
        DriveListBox list(drives.table);
        QSignalSpy changed(&list, &DriveListBox::changed);
        QSignalSpy gone(&list, &DriveListBox::currentDriveGone);

        drives.table.follow(drives.volumes(true, {HostVolume{f.path(), QStringLiteral("New"), true}}));
        QCOMPARE(itemsOf(list), (QStringList{"c:", "d: [CD]", "e: [Data]", "f: [New]"}));
        // E's row goes, and F keeps its letter although e is free now: a letter in use is not
        // moved to close a gap.
        drives.table.follow(drives.volumes(false, {HostVolume{f.path(), QStringLiteral("New"), true}}));
        QCOMPARE(itemsOf(list), (QStringList{"c:", "d: [CD]", "f: [New]"}));
        drives.table.follow(drives.volumes(false, {HostVolume{f.path(), QStringLiteral("New"), true},
                                                   HostVolume{g.path(), QStringLiteral("Other"), true}}));
        // The freed letter goes to the next new volume, which becomes e and not g. Rows stand in
        // the order of their letters, so the newcomer appears before f.
        QCOMPARE(itemsOf(list), (QStringList{"c:", "d: [CD]", "e: [Other]", "f: [New]"}));
        QCOMPARE(list.drive(), QStringLiteral("c:"));
        QCOMPARE(list.currentIndex(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(gone.count(), 0);
        // What the list reports is the drive text, and a pick of the new row raises changed().
        QCOMPARE(list.setDrive(QStringLiteral("f:")), Result<>());
        QCOMPARE(list.drive(), QStringLiteral("f: [New]"));
        QCOMPARE(changed.count(), 1);
    }

    void currentDriveThatGoesStaysUntilLeft()
    {
        ThreeDrives drives;
        QTemporaryDir f;
        DriveListBox list(drives.table);
        QCOMPARE(list.setDrive(QStringLiteral("e:")), Result<>());
        QSignalSpy changed(&list, &DriveListBox::changed);
        QSignalSpy gone(&list, &DriveListBox::currentDriveGone);

        // E is the selected drive, so its row and text outlast its volume. The table keeps the
        // drive too but reports it as not ready, and currentDriveGone() tells of the loss once.
        drives.table.follow(drives.volumes(false));
        QCOMPARE(gone.count(), 1);
        QCOMPARE(itemsOf(list), (QStringList{"c:", "d: [CD]", "e: [Data]"}));
        QCOMPARE(list.drive(), QStringLiteral("e: [Data]"));
        QVERIFY(!drives.table.isReady(*drives.table.find(QLatin1Char('E'))));
        // Its letter is not free while it is listed; another change tells nothing new.
        drives.table.follow(drives.volumes(false, {HostVolume{f.path(), QStringLiteral("New"), true}}));
        QCOMPARE(itemsOf(list), (QStringList{"c:", "d: [CD]", "e: [Data]", "f: [New]"}));
        QCOMPARE(gone.count(), 1);
        QCOMPARE(changed.count(), 0);

        // Once left, it goes.
        QCOMPARE(list.setDrive(QStringLiteral("c:")), Result<>());
        // Leaving E is a change of selection, raised once. Taking out E's row, from between D and
        // F, adds no further signal and does not disturb the new selection.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(itemsOf(list), (QStringList{"c:", "d: [CD]", "f: [New]"}));
        QCOMPARE(list.drive(), QStringLiteral("c:"));
    }

    void currentDriveThatComesBackGoesAgain()
    {
        ThreeDrives drives;
        DriveListBox list(drives.table);
        QCOMPARE(list.setDrive(QStringLiteral("e:")), Result<>());
        QSignalSpy gone(&list, &DriveListBox::currentDriveGone);
        drives.table.follow(drives.volumes(false));
        // The volume returns under the letter it had, since E was still listed. Its return makes
        // the drive ready and does not raise currentDriveGone(), but the loss after it is a new
        // one and is counted again.
        drives.table.follow(drives.volumes(true));
        QCOMPARE(gone.count(), 1);
        QVERIFY(drives.table.isReady(*drives.table.find(QLatin1Char('E'))));
        drives.table.follow(drives.volumes(false));
        QCOMPARE(gone.count(), 2);
        QCOMPARE(list.drive(), QStringLiteral("e: [Data]"));
    }

    // A batch walks the entries the file list shows. The drive that goes meanwhile is handled once
    // the batch is over: moving the lists onto drive C under it would have it walk C's entries.
    void driveThatGoesInABatchIsHandledAfterIt()
    {
        MainWindowFixture fixture;
        QTemporaryDir stick;
        const QStringList names{"a.mp3", "b.mp3", "c.mp3"};
        for (const QString& name : names) {
            QFile file(stick.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // If the batch went over to C halfway, it would find files of these names there and could
        // rename them unnoticed. The later check that C's names are unchanged depends on them.
        QVERIFY(fixture.env.drive.createFiles(names)); // the same names on drive C
        QVERIFY(fixture.storeSetting(QStringLiteral("FileType"), QStringLiteral(" *.mp3")));
        DriveTable& table = fixture.env.drive.drives();
        // follow() is given all the volumes each time, so D's has to be repeated or D would count
        // as gone. With D holding its letter, the stick gets e.
        const HostVolume cd{fixture.env.drive.hostRoot() + QStringLiteral("/.not-mounted"), QStringLiteral("CD"),
                            false};
        table.follow({cd, HostVolume{stick.path(), QStringLiteral("STICK"), true}});
        Form1& form = fixture.start();
        form.Drive1->setCurrentIndex(form.Drive1->findText(QStringLiteral("e: [STICK]"))); // as the user picks it
        QCOMPARE(form.Dir1->path(), QStringLiteral("E:\\"));
        QCOMPARE(fixture.entries(), names);

        // Gone after the first rename, once the batch has the folder open: it renames on there.
        int handOffs = 0;
        fixture.env.program.afterHandOff = [&] {
            // Equality holds on one call only, so the table loses the stick once. Only the table
            // is told: the temporary folder stays on disk, which lets the remaining renames
            // succeed.
            if (++handOffs == 2)
                table.follow({cd});
        };
        fixture.env.messages.expect(MessageBox::Ok);
        QVERIFY(fixture.runBatch(Method::Upper, {}, true));
        // The callback holds references to locals that are destroyed before the fixture, so it is
        // taken off as soon as the batch has run.
        fixture.env.program.afterHandOff = nullptr;

        QCOMPARE(QDir(stick.path()).entryList(QDir::Files), (QStringList{"A.MP3", "B.MP3", "C.MP3"}));
        QCOMPARE(fixture.env.drive.filesIn(), names);
        // The list read again at the end finds the drive gone; then the drive is handled.
        const QList<ScriptedMessageBox::Shown>& shown = fixture.env.messages.shown();
        // The order of the boxes shows the order of the work: the batch's report comes first and
        // the message about the drive after it. A drive handled in the middle of the batch would
        // reverse them.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).prompt, MainWindowFixture::batchReport(QStringLiteral("Device unavailable")));
        QCOMPARE(shown.at(1).prompt, QStringLiteral("Cannot Rename Files on a Removable Devices  "));
        QCOMPARE(form.Drive1->drive(), QStringLiteral("c:"));
        QCOMPARE(itemsOf(*form.Drive1), (QStringList{"c:", "d: [CD]"}));
        QCOMPARE(form.Dir1->path(), QStringLiteral("C:\\"));
        form.close();
    }
};

QTEST_MAIN(TestDriveListBox)
#include "tst_drivelistbox.moc"
