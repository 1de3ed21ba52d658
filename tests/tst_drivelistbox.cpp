// SPDX-License-Identifier: GPL-3.0-or-later

#include "DriveListBox.h"
#include "DriveTable.h"
#include "FolderKeepingSuite.h"
#include "MainWindowFixture.h"
#include "ResultText.h"
#include "TestDrive.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Drive C over one temporary folder, E (labelled) over another, D listed but not ready.
struct ThreeDrives {
    QTemporaryDir c;
    QTemporaryDir e;
    DriveTable table{{Drive{QLatin1Char('C'), c.path(), QString(), true},
                      Drive{QLatin1Char('D'), c.path() + QStringLiteral("/.not-mounted"), QStringLiteral("CD"), false},
                      Drive{QLatin1Char('E'), e.path(), QStringLiteral("Data"), true}}};
};

class TestDriveListBox : public FolderKeepingSuite {
    Q_OBJECT
private slots:
    void listsEveryDriveAsItsText()
    {
        ThreeDrives drives;
        DriveListBox list(drives.table);
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.itemText(i);
        QCOMPARE(texts, (QStringList{"c:", "d: [CD]", "e: [Data]"}));
        QVERIFY(!list.isEditable());
    }

    void startsOnTheDriveOfTheCurrentFolder_data()
    {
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
        QVERIFY(QDir::setCurrent(folder));
        DriveListBox list(drives.table);
        QCOMPARE(list.drive(), expected);
    }

    void setDrive_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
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
        QTest::newRow("a stored path") << "e:\\Photos\\2024"
                                       << "e: [Data]" << 1 << 0;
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
};

QTEST_MAIN(TestDriveListBox)
#include "tst_drivelistbox.moc"
