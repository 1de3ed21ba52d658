// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostFileSystem.h"
#include "RenameEngine.h"
#include "ResultText.h"
#include "TestDrive.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Every file below the drive's root as "path:content", and every folder as "path/", sorted: the
// whole state of the drive, so that a failed operation can be seen to have changed nothing.
QStringList driveState(const TestDrive& drive)
{
    QStringList state;
    const QDir root(drive.hostRoot());
    // Hidden brings in dot files, and System brings in broken links and pipes, so a stray entry of
    // those kinds shows up too. Links to folders are not descended into, since FollowSymlinks is
    // not given.
    QDirIterator it(drive.hostRoot(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        // isDir() follows links, so a link to a folder is written as "name/" like a real one.
        if (it.fileInfo().isDir())
            state << relative + QLatin1Char('/');
        else
            state << relative + QLatin1Char(':') + QString::fromUtf8(drive.content(relative));
    }
    // The host returns entries in no fixed order, so two states can be compared only once sorted.
    state.sort();
    return state;
}

// Copies the names into a list of strings and sorts it, because a listing comes in whatever order
// the folder was read and the tests compare against fixed lists.
QStringList sorted(const NameList& names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

// A listing's names sorted; a failed listing as its error, so that it never passes for an empty one.
QStringList sorted(const Result<FolderListing>& listing)
{
    if (!listing)
        return {QStringLiteral("error %1").arg(listing.error().number)};
    return sorted(listing->names);
}

// Clears the write bits for owner, group and others, and returns whether that worked. On Linux
// this does not stop the file from being deleted, which depends on the rights of its folder, so a
// refusal to delete it has to come from HostFileSystem itself.
bool makeReadOnly(const QString& hostPath)
{
    return ::chmod(QFile::encodeName(hostPath).constData(), 0444) == 0;
}
} // namespace

class TestHostFileSystem : public QObject {
    Q_OBJECT
private slots:
    void rename_data();
    void rename();
    void renameActsOnALinkItself();
    void renameDoesNotMergeHardLinks();
    void renameToAnotherReadyDrive();
    void renameAcrossHostFileSystems();
    void renameInReadOnlyFolder();
    void batchKeepsItsIndexCurrent();
    void batchRefusesWhatARenameRefuses_data();
    void batchRefusesWhatARenameRefuses();
    void heldNamesVouchOnlyWhileTheWatchDoes();
    void batchTakesTheDriveTablesChanges();
    void renameThroughALinkedFolder();
    void caseIndexTellsHashTwinsApart();
    void engineTakesVouchedNames();
    void readingFinishesACutOffRename_data();
    void readingFinishesACutOffRename();

    void remove_data();
    void remove();
    void removeActsOnALinkItself();

    void listsWhatTheDriveLetterFormCanCarry();
    void filesOfTheFolderPassAreCurrent();
    void listsNamesOfOtherScripts();
    void folderFailures_data();
    void folderFailures();
    void unreadableFolder();
    void listsAHugeFolderQuickly();
};

// In these rows 52 goes with a new name that is refused, 53 with an old path that is no file, 58
// with a name already taken, 68 with an old path on a drive that is not available, 74 with a move
// between drives and 76 with a missing target folder. The files hold their own first path as
// content, so "b.mp3:a.mp3" shows that b.mp3 is the file once called a.mp3.
void TestHostFileSystem::rename_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("oldPath");
    QTest::addColumn<QString>("newPath");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("after"); // the whole drive: "file:content" and "folder/"

    // That makes 304 bytes, more than the 255 that Linux file systems commonly allow in one name.
    const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral(".mp3");

    QTest::newRow("plain") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                           << "C:\\b.mp3" << 0 << QStringList{"b.mp3:a.mp3"};
    // The host's plain rename() would replace b.mp3 without a word. Both files must survive with
    // their own content.
    QTest::newRow("onto an existing file") << QStringList{"a.mp3", "b.mp3"} << QStringList{} << "C:\\a.mp3"
                                           << "C:\\b.mp3" << 58 << QStringList{"a.mp3:a.mp3", "b.mp3:b.mp3"};
    QTest::newRow("onto an existing folder") << QStringList{"a.mp3"} << QStringList{"b.mp3"} << "C:\\a.mp3"
                                             << "C:\\b.mp3" << 58 << QStringList{"a.mp3:a.mp3", "b.mp3/"};
    // Compared without regard to case, the new name is already there, but the entry holding it is
    // the very file being renamed. That must not count as taken.
    QTest::newRow("letter case only") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                                      << "C:\\A.MP3" << 0 << QStringList{"A.MP3:a.mp3"};
    // On a host that tells letter case apart, both files exist side by side, so A.MP3 is a
    // different file here and the same request is refused.
    QTest::newRow("letter case onto the other-case file")
        << QStringList{"a.mp3", "A.MP3"} << QStringList{} << "C:\\a.mp3"
        << "C:\\A.MP3" << 58 << QStringList{"A.MP3:A.MP3", "a.mp3:a.mp3"};
    QTest::newRow("identical path") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                                    << "C:\\a.mp3" << 0 << QStringList{"a.mp3:a.mp3"};
    // A small drive letter, forward slashes and a "." step are resolved before the two paths are
    // compared, so both name one entry and nothing has to change.
    QTest::newRow("identical path, other spelling")
        << QStringList{"Music/a.mp3"} << QStringList{} << "c:/Music/./a.mp3"
        << "C:\\Music\\a.mp3" << 0 << QStringList{"Music/", "Music/a.mp3:Music/a.mp3"};
    QTest::newRow("doubled separator at the root") << QStringList{"a.mp3"} << QStringList{} << "C:\\\\a.mp3"
                                                   << "C:\\\\b.mp3" << 0 << QStringList{"b.mp3:a.mp3"};
    QTest::newRow("move to another folder") << QStringList{"a.mp3"} << QStringList{"Music"} << "C:\\a.mp3"
                                            << "C:\\Music\\a.mp3" << 0 << QStringList{"Music/", "Music/a.mp3:a.mp3"};
    QTest::newRow("move up with ..") << QStringList{"Music/a.mp3"} << QStringList{} << "C:\\Music\\a.mp3"
                                     << "C:\\Music\\..\\a.mp3" << 0 << QStringList{"Music/", "a.mp3:Music/a.mp3"};
    QTest::newRow("missing old") << QStringList{"b.mp3"} << QStringList{} << "C:\\a.mp3"
                                 << "C:\\c.mp3" << 53 << QStringList{"b.mp3:b.mp3"};
    // A path that runs through a file gives 53 on the old side. The same mistake on the new side,
    // "C:\b.mp3\a.mp3" further down, gives 76, since there it is the target folder that does not
    // exist.
    QTest::newRow("old below a file") << QStringList{"b.mp3"} << QStringList{} << "C:\\b.mp3\\a.mp3"
                                      << "C:\\c.mp3" << 53 << QStringList{"b.mp3:b.mp3"};
    QTest::newRow("folder as old") << QStringList{} << QStringList{"Music"} << "C:\\Music"
                                   << "C:\\Songs" << 53 << QStringList{"Music/"};
    QTest::newRow("old ends in a separator") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3\\"
                                             << "C:\\b.mp3" << 53 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("root as old") << QStringList{"a.mp3"} << QStringList{} << "C:\\"
                                 << "C:\\b" << 53 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("missing target folder") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                                           << "C:\\Nowhere\\a.mp3" << 76 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("target folder is a file") << QStringList{"a.mp3", "b.mp3"} << QStringList{} << "C:\\a.mp3"
                                             << "C:\\b.mp3\\a.mp3" << 76 << QStringList{"a.mp3:a.mp3", "b.mp3:b.mp3"};
    // The differing drive letters decide before D's state does: this is 74, while the next row,
    // with D on the old side, gives 68.
    QTest::newRow("to the not-ready drive") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                                            << "D:\\a.mp3" << 74 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("on the not-ready drive") << QStringList{} << QStringList{} << "D:\\a.mp3"
                                            << "D:\\b.mp3" << 68 << QStringList{};
    QTest::newRow("unknown drive") << QStringList{} << QStringList{} << "X:\\a.mp3"
                                   << "X:\\b.mp3" << 68 << QStringList{};
    QTest::newRow("name too long") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                                   << "C:\\" + longName << 52 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("empty new name") << QStringList{"a.mp3"} << QStringList{"Music"} << "C:\\a.mp3"
                                    << "C:\\Music\\" << 52 << QStringList{"Music/", "a.mp3:a.mp3"};
    // As a step inside a path ".." is resolved, as in the row that moves a file up. As the final
    // name it is refused, because it names a folder and not a new entry.
    QTest::newRow("new name ..") << QStringList{"a.mp3"} << QStringList{"Music"} << "C:\\a.mp3"
                                 << "C:\\Music\\.." << 52 << QStringList{"Music/", "a.mp3:a.mp3"};
    // A host call reads a path up to the first NUL. Passed on unchecked, this name would be cut to
    // "b" and the file would lose its extension.
    QTest::newRow("new name with NUL") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                                       << QStringLiteral("C:\\b") + QChar(0) + QStringLiteral(".mp3") << 52
                                       << QStringList{"a.mp3:a.mp3"};
    // Names compare without regard to case on every volume, as a drive-letter system compares them.
    QTest::newRow("onto another file's name in another case")
        << QStringList{"a.mp3", "B.mp3"} << QStringList{} << "C:\\a.mp3"
        << "C:\\b.mp3" << 58 << QStringList{"B.mp3:B.mp3", "a.mp3:a.mp3"};
    // A folder's name blocks a file's just as another file's does, and here too the letter case
    // makes no difference.
    QTest::newRow("onto a folder's name in another case") << QStringList{"a.mp3"} << QStringList{"B.MP3"} << "C:\\a.mp3"
                                                          << "C:\\b.mp3" << 58 << QStringList{"B.MP3/", "a.mp3:a.mp3"};
    QTest::newRow("move onto a name in another case")
        << QStringList{"a.mp3", "Music/A.MP3"} << QStringList{} << "C:\\a.mp3"
        << "C:\\Music\\a.mp3" << 58 << QStringList{"Music/", "Music/A.MP3:Music/A.MP3", "a.mp3:a.mp3"};
    QTest::newRow("own case beside a hard-to-tell name")
        << QStringList{"a.mp3", "ab.mp3"} << QStringList{} << "C:\\a.mp3"
        << "C:\\A.mp3" << 0 << QStringList{"A.mp3:a.mp3", "ab.mp3:ab.mp3"};
    // Characters no FAT, exFAT, NTFS or SMB volume can hold in a name; an old name may hold them.
    QTest::newRow("new name with a star") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                                          << "C:\\a*.mp3" << 52 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("new name with a colon") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                                           << "C:\\a:b.mp3" << 52 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("new name with < > | \" ?") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                                              << "C:\\<a>|\"?.mp3" << 52 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("new name with a control character")
        << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
        << QStringLiteral("C:\\a") + QChar(0x1f) + QStringLiteral(".mp3") << 52 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("old name with a star to a good name") << QStringList{"a*?.mp3"} << QStringList{} << "C:\\a*?.mp3"
                                                         << "C:\\a.mp3" << 0 << QStringList{"a.mp3:a*?.mp3"};
    // A refused character is refused only where the rename adds it: names already holding one
    // stay usable, unchanged or changed around it.
    QTest::newRow("identical name with a star") << QStringList{"a*?.mp3"} << QStringList{} << "C:\\a*?.mp3"
                                                << "C:\\a*?.mp3" << 0 << QStringList{"a*?.mp3:a*?.mp3"};
    // The expected text reads as the name "B:C.mp3", a colon, and then the content "b:c.mp3".
    QTest::newRow("case change, colon kept") << QStringList{"b:c.mp3"} << QStringList{} << "C:\\b:c.mp3"
                                             << "C:\\B:C.mp3" << 0 << QStringList{"B:C.mp3:b:c.mp3"};
    QTest::newRow("colon kept, rest changed")
        << QStringList{"10:15 talk.mp3"} << QStringList{} << "C:\\10:15 talk.mp3"
        << "C:\\10:15 Talk.mp3" << 0 << QStringList{"10:15 Talk.mp3:10:15 talk.mp3"};
    QTest::newRow("moved with its colon")
        << QStringList{"a:b.mp3"} << QStringList{"Music"} << "C:\\a:b.mp3"
        << "C:\\Music\\a:b.mp3" << 0 << QStringList{"Music/", "Music/a:b.mp3:a:b.mp3"};
    // The old name vouches for the one colon it has. The new name has two, so the second counts as
    // added and the rename is refused.
    QTest::newRow("a second colon") << QStringList{"a:b.mp3"} << QStringList{} << "C:\\a:b.mp3"
                                    << "C:\\a:b:c.mp3" << 52 << QStringList{"a:b.mp3:a:b.mp3"};
    // Having one refused character does not permit a different one: the pipe is new to this name
    // even though the colon goes away.
    QTest::newRow("colon for a pipe") << QStringList{"a:b.mp3"} << QStringList{} << "C:\\a:b.mp3"
                                      << "C:\\a|b.mp3" << 52 << QStringList{"a:b.mp3:a:b.mp3"};
    // Without a drive letter the new path cannot be placed in any folder, and this is reported as
    // a bad name and not as a missing folder.
    QTest::newRow("no drive-letter path") << QStringList{"a.mp3"} << QStringList{} << "C:\\a.mp3"
                                          << "b.mp3" << 52 << QStringList{"a.mp3:a.mp3"};
}

void TestHostFileSystem::rename()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, oldPath);
    QFETCH(QString, newPath);
    QFETCH(int, error);
    QFETCH(QStringList, after);

    TestDrive drive;
    QVERIFY(drive.isValid());
    QVERIFY(drive.createFiles(files));
    for (const QString& folder : folders)
        QVERIFY(drive.createFolder(folder));
    HostFileSystem fs(drive.drives());

    const Result<> renamed = fs.rename(oldPath, newPath);
    QCOMPARE(errorNumberOf(renamed), error);
    // The number alone would not show a failure carrying the wrong text, so the description is
    // compared with the one FileError gives for that number.
    if (!renamed)
        QCOMPARE(renamed.error().description, FileError::of(error).description);
    // The rows list their entries in any order, while driveState() returns them sorted.
    after.sort();
    // Checked after failures as well, so a refused rename that left a half-done name behind would
    // be caught here.
    QCOMPARE(driveState(drive), after);
}

void TestHostFileSystem::renameActsOnALinkItself()
{
    TestDrive drive;
    QVERIFY(drive.createFiles({"a.mp3"}));
    QVERIFY(QFile::link(drive.host("a.mp3"), drive.host("link.mp3")));
    HostFileSystem fs(drive.drives());

    QCOMPARE(fs.rename("C:\\link.mp3", "C:\\moved.mp3"), Result<>());
    // The moved link still points at a.mp3, which shows that the link entry was renamed and its
    // target was left alone.
    QCOMPARE(QFileInfo(drive.host("moved.mp3")).symLinkTarget(), drive.host("a.mp3"));
    QCOMPARE(drive.content("a.mp3"), QByteArray("a.mp3"));

    // A dangling link is still an entry of its own that can be renamed.
    QVERIFY(QFile::remove(drive.host("a.mp3")));
    QCOMPARE(fs.rename("C:\\moved.mp3", "C:\\dangling.mp3"), Result<>());
    QVERIFY(QFileInfo(drive.host("dangling.mp3")).isSymLink());

    // A link to the old file is another entry: taken.
    QVERIFY(drive.createFiles({"b.mp3"}));
    QVERIFY(QFile::link(drive.host("b.mp3"), drive.host("to-b.mp3")));
    // Followed to its target, to-b.mp3 is b.mp3 itself. A check that follows links would take the
    // two for one entry and let the rename replace the link.
    QCOMPARE(errorNumberOf(fs.rename("C:\\b.mp3", "C:\\to-b.mp3")), 58);
    QCOMPARE(drive.content("b.mp3"), QByteArray("b.mp3"));
}

void TestHostFileSystem::renameDoesNotMergeHardLinks()
{
    // Two hard links are one file under two names; a plain rename() would quietly do nothing and
    // report success with both names left.
    TestDrive drive;
    QVERIFY(drive.createFiles({"a.mp3"}));
    // QFile::link() makes symbolic links, so a second hard link needs the host's own call.
    QCOMPARE(
        ::link(QFile::encodeName(drive.host("a.mp3")).constData(), QFile::encodeName(drive.host("b.mp3")).constData()),
        0);
    HostFileSystem fs(drive.drives());
    // Both names share one inode. Judging sameness by inode would pass b.mp3 off as another
    // spelling of a.mp3.
    QCOMPARE(errorNumberOf(fs.rename("C:\\a.mp3", "C:\\b.mp3")), 58);
    // Changing only the case must still work although a second name for the same file lies beside
    // it.
    QCOMPARE(errorNumberOf(fs.rename("C:\\a.mp3", "C:\\A.MP3")), 0);
    QCOMPARE(drive.filesIn(), (QStringList{"A.MP3", "b.mp3"}));
    // The identical path still succeeds and changes nothing.
    QCOMPARE(errorNumberOf(fs.rename("C:\\b.mp3", "C:\\b.mp3")), 0);
    QCOMPARE(drive.filesIn(), (QStringList{"A.MP3", "b.mp3"}));
}

void TestHostFileSystem::renameToAnotherReadyDrive()
{
    QTemporaryDir c, e;
    QVERIFY(c.isValid() && e.isValid());
    // Both drives are ready, and both folders lie in the same temporary directory, where the
    // host's own rename would succeed. The 74 below therefore has to come from comparing the drive
    // letters.
    const DriveTable drives(
        {Drive{QLatin1Char('C'), c.path(), QString(), true}, Drive{QLatin1Char('E'), e.path(), QString(), true}});
    QFile file(c.filePath("a.mp3"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    HostFileSystem fs(drives);

    QCOMPARE(errorNumberOf(fs.rename("C:\\a.mp3", "e:\\a.mp3")), 74);
    QVERIFY(QFile::exists(c.filePath("a.mp3")));
    QVERIFY(!QFile::exists(e.filePath("a.mp3")));
}

void TestHostFileSystem::renameAcrossHostFileSystems()
{
    // One drive, but a folder on it leads to another host file system: the host cannot rename
    // there and the program must not copy.
    TestDrive drive;
    QTemporaryDir other(QStringLiteral("/dev/shm/qv-XXXXXX"));
    // Two folders lie on different file systems when their st_dev differs. Where /dev/shm is
    // missing or shares the file system of the temporary folder, the case cannot be set up and the
    // test is skipped.
    struct stat driveInfo, otherInfo;
    if (!other.isValid() || ::stat(QFile::encodeName(drive.hostRoot()).constData(), &driveInfo) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &otherInfo) != 0 || driveInfo.st_dev == otherInfo.st_dev)
        QSKIP("needs /dev/shm on another file system than the temporary folder");
    QVERIFY(drive.createFiles({"a.mp3"}));
    QVERIFY(QFile::link(other.path(), drive.host("Elsewhere")));
    HostFileSystem fs(drive.drives());

    // The host's rename() fails with EXDEV here. The caller sees the same number as for a move
    // between two drive letters.
    QCOMPARE(errorNumberOf(fs.rename("C:\\a.mp3", "C:\\Elsewhere\\a.mp3")), 74);
    QCOMPARE(drive.content("a.mp3"), QByteArray("a.mp3"));
    // An empty folder shows that no copy was begun and left behind.
    QVERIFY(QDir(other.path()).isEmpty());
}

void TestHostFileSystem::renameInReadOnlyFolder()
{
    // Root passes over permission bits, so the rename would succeed and the expected error would
    // not come.
    if (::geteuid() == 0)
        QSKIP("running as root: folder permissions are not enforced");
    TestDrive drive;
    QVERIFY(drive.createFiles({"Locked/a.mp3"}));
    // Renaming changes the folder's entries, which needs write permission on the folder and not on
    // the file. Read and execute stay, so the file can still be found.
    QVERIFY(QFile::setPermissions(drive.host("Locked"), QFile::ReadOwner | QFile::ExeOwner));
    HostFileSystem fs(drive.drives());
    // The result is kept until the permissions are back. QCOMPARE leaves the function when it
    // fails, and a folder still locked could not be emptied during clean-up.
    const int error = errorNumberOf(fs.rename("C:\\Locked\\a.mp3", "C:\\Locked\\b.mp3"));
    QFile::setPermissions(drive.host("Locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(error, 70);
    QCOMPARE(drive.filesIn("Locked"), QStringList{"a.mp3"});
}

void TestHostFileSystem::batchKeepsItsIndexCurrent()
{
    TestDrive drive;
    QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3", "Music/c.mp3", "Music/Sub/x.txt"}));
    HostFileSystem fs(drive.drives());
    // The batch is tied to one folder and takes bare names in it. The renames below depend on one
    // another, so their order matters.
    const std::unique_ptr<RenameBatch> batch = fs.beginBatch("C:\\Music", {});

    // From here on x.mp3 is taken and a.mp3 is free. The next two renames test one half of that
    // each.
    QCOMPARE(errorNumberOf(batch->rename("a.mp3", "x.mp3")), 0);
    // The name the batch itself just gave is taken in every case; the name it freed is free.
    QCOMPARE(errorNumberOf(batch->rename("b.mp3", "X.MP3")), 58);
    // This works because the first rename freed a.mp3; had the batch kept the old name, A.MP3
    // would be refused.
    QCOMPARE(errorNumberOf(batch->rename("c.mp3", "A.MP3")), 0);
    // A name holding a separator moves the file the full-path way; the name it leaves is free.
    QCOMPARE(errorNumberOf(batch->rename("b.mp3", "Sub\\B.mp3")), 0);
    // The name b.mp3 became free only when that file moved into Sub one step earlier.
    QCOMPARE(errorNumberOf(batch->rename("x.mp3", "b.MP3")), 0);
    // Another program's file of the exact new name is still caught by the host.
    QVERIFY(drive.createFile("Music/late.mp3", "late"));
    // late.mp3 appeared after the batch began, without the batch being told. The rename must still
    // be refused and must not replace the file.
    QCOMPARE(errorNumberOf(batch->rename("A.MP3", "late.mp3")), 58);
    QCOMPARE(drive.filesIn("Music"), (QStringList{"A.MP3", "b.MP3", "late.mp3"}));
    QCOMPARE(drive.filesIn("Music/Sub"), (QStringList{"B.mp3", "x.txt"}));
    // The contents trace the chain: the file now called A.MP3 began as c.mp3, and b.MP3 began as
    // a.mp3 and passed through x.mp3.
    QCOMPARE(drive.content("Music/A.MP3"), QByteArray("Music/c.mp3"));
    QCOMPARE(drive.content("Music/b.MP3"), QByteArray("Music/a.mp3"));
    QCOMPARE(drive.content("Music/late.mp3"), QByteArray("late"));
}

void TestHostFileSystem::batchRefusesWhatARenameRefuses_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<int>("error");

    struct Row {
        const char* name;
        QString oldName, newName;
        int error;
    };
    const Row rows[] = {
        {"taken", "a.mp3", "b.mp3", 58},
        {"taken in another case", "a.mp3", "B.MP3", 58},
        {"taken by a folder", "a.mp3", "Sub", 58},
        {"a folder as old", "Sub", "Other", 53},
        {"a folder in another case as old", "SUB", "Other", 53},
        {"missing old", "gone.mp3", "new.mp3", 53},
        {"refused character", "a.mp3", "a?.mp3", 52},
        {"too long", "a.mp3", QString(300, QLatin1Char('n')), 52},
        {"empty", "a.mp3", "", 52},
        {"into a missing folder", "a.mp3", "Nowhere\\a.mp3", 76},
        {"own case", "a.mp3", "A.mp3", 0},
        {"identical", "a.mp3", "a.mp3", 0},
    };
    // Each row twice: the batch reading the folder itself, and the batch taking the names a
    // listing holds under its watch, whose files it renames without a look at them first.
    for (const bool listed : {false, true}) {
        for (const Row& row : rows)
            QTest::addRow("%s%s", row.name, listed ? ", listed" : "")
                << row.oldName << row.newName << listed << row.error;
    }
    // A cut-off rename of the program's own is finished by a read (a listing would finish it),
    // never renamed as a user's file: in capitals its name would no longer be known as the program's.
    QTest::newRow("a transit name") << "~qv-renaming-0-c885d9b4~c.mp3"
                                    << "~QV-RENAMING-0-C885D9B4~C.MP3" << false << 75;
    QTest::newRow("a transit name, a prefix") << "~qv-renaming-0-c885d9b4~c.mp3"
                                              << "new_~qv-renaming-0-c885d9b4~c.mp3" << false << 75;
}

void TestHostFileSystem::batchRefusesWhatARenameRefuses()
{
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(bool, listed);
    QFETCH(int, error);
    TestDrive drive;
    QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3"}));
    // A listing finishes a cut-off rename: the transit name is there for the batch that reads.
    QVERIFY(listed || drive.createFiles({"Music/~qv-renaming-0-c885d9b4~c.mp3"}));
    QVERIFY(drive.createFolder("Music/Sub"));
    HostFileSystem fs(drive.drives());
    Result<FolderListing> listing = listed ? fs.listFiles("C:\\Music") : Result<FolderListing>(FolderListing{});
    QVERIFY(listing);
    QVERIFY(!listed || listing->watch);
    const HeldNames held =
        listed ? HeldNames{&listing->names, &listing->otherNames, listing->watch.get()} : HeldNames{};
    const QStringList before = driveState(drive);

    const Result<> renamed = fs.beginBatch("C:\\Music", held)->rename(oldName, newName);
    QCOMPARE(errorNumberOf(renamed), error);
    if (!renamed) {
        QCOMPARE(renamed.error().description, FileError::of(error).description);
        QCOMPARE(driveState(drive), before);
    }
}

void TestHostFileSystem::heldNamesVouchOnlyWhileTheWatchDoes()
{
    // A file another program replaced by a folder after the listing: the watch no longer vouches,
    // and the batch looks at the name before it renames.
    TestDrive drive;
    QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3"}));
    HostFileSystem fs(drive.drives());
    Result<FolderListing> listing = fs.listFiles("C:\\Music");
    QVERIFY(listing && listing->watch);
    QVERIFY(QFile::remove(drive.host("Music/b.mp3")));
    QVERIFY(drive.createFile("Music/b.mp3/inner", "x"));

    const std::unique_ptr<RenameBatch> batch =
        fs.beginBatch("C:\\Music", HeldNames{&listing->names, &listing->otherNames, listing->watch.get()});
    QCOMPARE(errorNumberOf(batch->rename("b.mp3", "B.MP3")), 53);
    QCOMPARE(batch->rename("a.mp3", "A.MP3"), Result<>());
    QCOMPARE(drive.filesIn("Music"), QStringList{"A.MP3"});
    QVERIFY(QFileInfo(drive.host("Music/b.mp3")).isDir());
}

void TestHostFileSystem::batchTakesTheDriveTablesChanges()
{
    // A batch renames on a thread of its own, through a copy of the drive table that takes the
    // changes the window's thread makes (a volume gone) before its next rename: a rename that
    // fails after the drive went is the drive, not a missing file.
    TestDrive drive;
    QVERIFY(drive.createFiles({"Music/a.mp3"}));
    HostFileSystem fs(drive.drives());
    const std::unique_ptr<RenameBatch> batch = fs.beginBatch("C:\\Music", {});
    QCOMPARE(errorNumberOf(batch->rename("gone.mp3", "x.mp3")), 53);
    std::vector<Drive> unmounted = drive.drives().drives();
    unmounted.front().mounted = false;
    drive.drives().assign(unmounted);
    QCOMPARE(errorNumberOf(batch->rename("gone.mp3", "x.mp3")), 68);
    QCOMPARE(drive.filesIn("Music"), QStringList{"a.mp3"});
}

void TestHostFileSystem::renameThroughALinkedFolder()
{
    // A folder reached through a link holds the very entries of the folder itself: a new path
    // that is the old entry written another way is no other file. Which it is, the two-step way
    // tells, without trusting inode numbers, and without ever replacing.
    TestDrive drive;
    QVERIFY(drive.createFiles({"Music/a.mp3", "Music/b.mp3"}));
    QVERIFY(QFile::link(drive.host("Music"), drive.host("Linked")));
    HostFileSystem fs(drive.drives());

    // Both paths lead to one entry of one folder, spelled the same, so this succeeds like a rename
    // to the identical path.
    QCOMPARE(fs.rename("C:\\Linked\\a.mp3", "C:\\Music\\a.mp3"), Result<>());
    // Reaching the folder through the link must not hide that b.mp3 is a different file there.
    QCOMPARE(errorNumberOf(fs.rename("C:\\Linked\\a.mp3", "C:\\Music\\b.mp3")), 58);
    // The two folder paths differ and so does the case of the name. It is still one entry, and
    // this time its name has to change.
    QCOMPARE(fs.rename("C:\\Music\\a.mp3", "C:\\Linked\\A.MP3"), Result<>());
    QCOMPARE(drive.filesIn("Music"), (QStringList{"A.MP3", "b.mp3"}));
    QCOMPARE(drive.content("Music/A.MP3"), QByteArray("Music/a.mp3"));
    QCOMPARE(drive.content("Music/b.mp3"), QByteArray("Music/b.mp3"));
}

void TestHostFileSystem::caseIndexTellsHashTwinsApart()
{
    // Qt's seed-0 hash of a name of up to 8 bytes can be inverted: these four characters were
    // found so, and hash as "a.c" does. A batch that knew names by their hash alone would take
    // "a.c" for taken and refuse A.C its own small letters.
    const QString twin = QString::fromUtf16(u"\u6115\u68c8\u9d68\u1d73");
    // The twin is of use only while both names give the same hash. If Qt's hash differs, the test
    // would pass without testing anything, so it is skipped.
    if (qHash(QStringView(twin), 0) != qHash(QStringView(u"a.c"), 0))
        QSKIP("this Qt hashes short names another way: the twin names no longer meet");
    TestDrive drive;
    // Folded, A.C becomes "a.c", which has the same hash as the twin. An index that kept bare
    // hashes would count two entries under that one value.
    QVERIFY(drive.createFiles({"Music/A.C", "Music/" + twin}));
    HostFileSystem fs(drive.drives());
    const std::unique_ptr<RenameBatch> batch = fs.beginBatch("C:\\Music", {});

    // Must succeed: the one entry that really folds to "a.c" is the file being renamed.
    QCOMPARE(batch->rename("A.C", "a.c"), Result<>());
    // Still a name taken in another case is taken.
    QCOMPARE(errorNumberOf(batch->rename(twin, "A.c")), 58);
    QCOMPARE(batch->finish(), Result<>());
    QCOMPARE(drive.filesIn("Music"), (QStringList{"a.c", twin}));
    QCOMPARE(drive.content("Music/a.c"), QByteArray("Music/A.C"));
}

void TestHostFileSystem::engineTakesVouchedNames()
{
    // A caller that holds the folder's names, and knows them current, hands them over instead of
    // a new read: the engine then judges by them.
    TestDrive drive;
    QVERIFY(drive.createFiles({"Music/a.mp3"}));
    const DrivePath folder{QLatin1Char('C'), {QStringLiteral("Music")}};
    const QByteArray host = QFile::encodeName(drive.host("Music"));
    NameList vouched;
    // The list deliberately differs from the disk: B.MP3 is vouched for but does not exist. A
    // refusal can then come only from the list.
    vouched.append(u"a.mp3");
    vouched.append(u"B.MP3");

    RenameEngine told(drive.drives(), folder, host, {&vouched});
    // The vouched B.MP3 takes the name b.mp3 in another case, hence 58, although the folder on
    // disk has room for it.
    QCOMPARE(errorNumberOf(told.rename(told.entry("a.mp3", "a.mp3"), told.entry("b.mp3", "b.mp3"))), 58);
    // Given no list, this engine goes by the folder itself, finds a.mp3 alone and carries out the
    // very rename the first one refused.
    RenameEngine reading(drive.drives(), folder, host);
    QCOMPARE(reading.rename(reading.entry("a.mp3", "a.mp3"), reading.entry("b.mp3", "b.mp3")), Result<>());
    QCOMPARE(drive.filesIn("Music"), QStringList{"b.mp3"});
}

// The entries of Music, each made from a word: "NAME" a file holding "Music/NAME"; "NAME=" an
// empty file with the claim's mark (its time); "NAME=empty" an empty file of the user's;
// "NAME=>OTHER" a second name (hard link) of OTHER; "NAME->OTHER" a symbolic link to OTHER;
// "NAME/" a folder; "FOLDER/NAME" a file in a folder made before.
bool makeEntries(TestDrive& drive, const QStringList& entries)
{
    for (const QString& entry : entries) {
        const QString path = QStringLiteral("Music/") + entry.section(QRegularExpression(QStringLiteral("=|->")), 0, 0);
        const QByteArray host = QFile::encodeName(drive.host(path));
        const QString other = QStringLiteral("Music/") + entry.section(QRegularExpression(QStringLiteral("=>|->")), 1);
        bool made = false;
        if (entry.endsWith(QLatin1Char('/'))) {
            made = drive.createFolder(path.chopped(1));
        } else if (entry.contains(QLatin1String("=>"))) {
            made = ::link(QFile::encodeName(drive.host(other)).constData(), host.constData()) == 0;
        } else if (entry.contains(QLatin1String("->"))) {
            made = QFile::link(drive.host(other), drive.host(path));
        } else if (entry.endsWith(QLatin1Char('='))) {
            const struct timespec mark[2] = {{455443750, 0}, {455443750, 0}};
            made = drive.createFile(path, QByteArray()) && ::utimensat(AT_FDCWD, host.constData(), mark, 0) == 0;
        } else if (entry.endsWith(QLatin1String("=empty"))) {
            made = drive.createFile(path, QByteArray());
        } else {
            made = drive.createFile(path, path.toUtf8());
        }
        if (!made)
            return false;
    }
    return true;
}

// The transit names below carry the check code the tests' own sum gives (see tst_entryname).
void TestHostFileSystem::readingFinishesACutOffRename_data()
{
    QTest::addColumn<QStringList>("entries"); // in Music, as makeEntries makes them
    QTest::addColumn<QStringList>("after");   // the drive's state, as driveState gives it

    const QString song = QStringLiteral("~qv-renaming-0-5de6682e~Song.mp3");
    const QString songFolder = QStringLiteral("~qv-renaming-0-5de6682e~");
    const auto in = [](const QString& name) { return QStringLiteral("Music/") + name; };
    const auto holding = [&](const QString& name, const QString& content) { return in(name) + ':' + in(content); };

    QTest::newRow("cut off") << QStringList{song, "other.mp3"}
                             << QStringList{"Music/", holding("Song.mp3", song), holding("other.mp3", "other.mp3")};
    QTest::newRow("two cut off") << QStringList{"~qv-renaming-0-28856d3a~a.mp3", "~qv-renaming-15-1fd8aa1f~b.mp3"}
                                 << QStringList{"Music/", holding("a.mp3", "~qv-renaming-0-28856d3a~a.mp3"),
                                                holding("b.mp3", "~qv-renaming-15-1fd8aa1f~b.mp3")};
    QTest::newRow("carried name keeps its colon")
        << QStringList{"~qv-renaming-1-eb9614ad~10:15 talk.mp3"}
        << QStringList{"Music/", holding("10:15 talk.mp3", "~qv-renaming-1-eb9614ad~10:15 talk.mp3")};
    QTest::newRow("carried name taken in another case")
        << QStringList{song, "SONG.MP3"} << QStringList{"Music/", holding("SONG.MP3", "SONG.MP3"), holding(song, song)};
    QTest::newRow("carried name taken by a folder")
        << QStringList{"~qv-renaming-2-89658a7c~Song.mp3", "song.mp3/"}
        << QStringList{"Music/", holding("~qv-renaming-2-89658a7c~Song.mp3", "~qv-renaming-2-89658a7c~Song.mp3"),
                       "Music/song.mp3/"};
    // A user's names of the like: without the code, in capitals, with the code of another name,
    // composed otherwise, nested, and a link under a transit name.
    const QStringList lookAlikes{"~qv-renaming-0~Budget.txt", "~QV-RENAMING-0-5DE6682E~SONG.MP3",
                                 "~qv-renaming-0-5de6682e~song.mp3",
                                 QString::fromUtf8("~qv-renaming-0-0f414d11~cafe\u0301.txt"),
                                 "~qv-renaming-0-509855ba~~qv-renaming-0-5de6682e~Song.mp3"};
    QStringList untouched{"Music/"};
    for (const QString& name : lookAlikes)
        untouched << holding(name, name);
    QTest::newRow("names of a like form") << lookAlikes << untouched;
    QTest::newRow("a link under a transit name")
        << QStringList{"target.mp3", "~qv-renaming-0-17eb766f~link.mp3->target.mp3"}
        << QStringList{"Music/", holding("target.mp3", "target.mp3"),
                       holding("~qv-renaming-0-17eb766f~link.mp3", "target.mp3")};
    QTest::newRow("a folder under a transit name")
        << QStringList{"a.mp3", song + "/"} << QStringList{"Music/", holding("a.mp3", "a.mp3"), in(song) + "/"};
    // What the two fallback ways leave when they are cut off after their first call.
    QTest::newRow("the claim of the carried name left")
        << QStringList{song, "Song.mp3="} << QStringList{"Music/", holding("Song.mp3", song)};
    // Cut off between the claim and its mark: the transit name beside it vouches for it.
    QTest::newRow("an unmarked claim of the carried name left")
        << QStringList{song, "Song.mp3=empty"} << QStringList{"Music/", holding("Song.mp3", song)};
    QTest::newRow("an empty file under a name that no transit name carries")
        << QStringList{"~qv-renaming-0-28856d3a~a.mp3", "Song.mp3=empty", "Other.mp3="}
        << QStringList{"Music/", holding("a.mp3", "~qv-renaming-0-28856d3a~a.mp3"), in("Other.mp3:"), in("Song.mp3:")};
    QTest::newRow("a second name of the file under the carried name")
        << QStringList{song, "Song.mp3=>" + song} << QStringList{"Music/", holding("Song.mp3", song)};
    QTest::newRow("a copy under the carried name, not a second name")
        << QStringList{song, "Song.mp3"} << QStringList{"Music/", holding("Song.mp3", "Song.mp3"), holding(song, song)};
    // For a name too long to carry, the file waits in a transit folder under its new name.
    QTest::newRow("a transit folder holding its file")
        << QStringList{songFolder + "/", songFolder + "/Song.mp3"}
        << QStringList{"Music/", holding("Song.mp3", songFolder + "/Song.mp3")};
    QTest::newRow("an empty transit folder")
        << QStringList{songFolder + "/", "a.mp3"} << QStringList{"Music/", holding("a.mp3", "a.mp3")};
    QTest::newRow("a transit folder holding another name")
        << QStringList{songFolder + "/", songFolder + "/song.mp3"}
        << QStringList{"Music/", in(songFolder) + "/", holding(songFolder + "/song.mp3", songFolder + "/song.mp3")};
    QTest::newRow("a transit folder holding its file and the claim of it")
        << QStringList{songFolder + "/", songFolder + "/Song.mp3", "Song.mp3="}
        << QStringList{"Music/", holding("Song.mp3", songFolder + "/Song.mp3")};
}

void TestHostFileSystem::readingFinishesACutOffRename()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, after);
    TestDrive drive;
    QVERIFY(drive.createFolder(QStringLiteral("Music")));
    QVERIFY(makeEntries(drive, entries));
    HostFileSystem fs(drive.drives());

    // The folder list reads first, then the file list, as a start or a browse does.
    QVERIFY(fs.listFolders("C:\\Music"));
    const Result<FolderListing> listed = fs.listFiles("C:\\Music");
    QVERIFY(listed);
    after.sort();
    QCOMPARE(driveState(drive), after);
    QStringList files;
    for (const QString& entry : after) {
        const qsizetype cut = entry.indexOf(QLatin1String(":Music/"));
        const QString path = cut >= 0 ? entry.left(cut) : entry.endsWith(QLatin1Char(':')) ? entry.chopped(1) : entry;
        if (path.count(QLatin1Char('/')) == 1 && !path.endsWith(QLatin1Char('/')))
            files << path.mid(6);
    }
    QCOMPARE(sorted(listed->names), files);
}

// The state is written as for the rename rows. The readOnly column names files that lose their
// write bits before the call.
void TestHostFileSystem::remove_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("readOnly");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("file") << QStringList{"a.mp3", "b.mp3"} << QStringList{} << QStringList{} << "C:\\a.mp3" << 0
                          << QStringList{"b.mp3:b.mp3"};
    QTest::newRow("file in a folder, doubled separator") << QStringList{"Music/a.mp3"} << QStringList{} << QStringList{}
                                                         << "c:\\Music\\\\a.mp3" << 0 << QStringList{"Music/"};
    QTest::newRow("hidden file") << QStringList{".a"} << QStringList{} << QStringList{} << "C:\\.a" << 0
                                 << QStringList{};
    // The host would delete this file, as its folder is writable. The 75 and the surviving file
    // show that the read-only mark is honoured before the host is asked.
    QTest::newRow("read-only file stays") << QStringList{"a.mp3"} << QStringList{} << QStringList{"a.mp3"}
                                          << "C:\\a.mp3" << 75 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("missing") << QStringList{"b.mp3"} << QStringList{} << QStringList{} << "C:\\a.mp3" << 53
                             << QStringList{"b.mp3:b.mp3"};
    // remove() is for files: a folder counts as no file and gives 53, even when it is empty.
    QTest::newRow("folder") << QStringList{} << QStringList{"Music"} << QStringList{} << "C:\\Music" << 53
                            << QStringList{"Music/"};
    QTest::newRow("ends in a separator") << QStringList{"a.mp3"} << QStringList{} << QStringList{} << "C:\\a.mp3\\"
                                         << 53 << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("root") << QStringList{"a.mp3"} << QStringList{} << QStringList{} << "C:\\" << 53
                          << QStringList{"a.mp3:a.mp3"};
    QTest::newRow("not-ready drive") << QStringList{} << QStringList{} << QStringList{} << "D:\\a.mp3" << 68
                                     << QStringList{};
}

void TestHostFileSystem::remove()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, readOnly);
    QFETCH(QString, path);
    QFETCH(int, error);
    QFETCH(QStringList, after);

    TestDrive drive;
    QVERIFY(drive.createFiles(files));
    for (const QString& folder : folders)
        QVERIFY(drive.createFolder(folder));
    // The mark is set once the files exist, since writing their content needs the write
    // permission.
    for (const QString& file : readOnly)
        QVERIFY(makeReadOnly(drive.host(file)));
    HostFileSystem fs(drive.drives());

    QCOMPARE(errorNumberOf(fs.remove(path)), error);
    after.sort();
    QCOMPARE(driveState(drive), after);
}

void TestHostFileSystem::removeActsOnALinkItself()
{
    TestDrive drive;
    QVERIFY(drive.createFiles({"a.mp3"}));
    QVERIFY(QFile::link(drive.host("a.mp3"), drive.host("link.mp3")));
    HostFileSystem fs(drive.drives());
    QCOMPARE(fs.remove("C:\\link.mp3"), Result<>());
    // The link is gone and its target is still there.
    QCOMPARE(drive.filesIn(), QStringList{"a.mp3"});

    // The target's read-only mark belongs to the target, not to the link.
    QVERIFY(QFile::link(drive.host("a.mp3"), drive.host("link.mp3")));
    QVERIFY(makeReadOnly(drive.host("a.mp3")));
    QCOMPARE(fs.remove("C:\\link.mp3"), Result<>());
    QCOMPARE(drive.filesIn(), QStringList{"a.mp3"});
}

void TestHostFileSystem::listsWhatTheDriveLetterFormCanCarry()
{
    TestDrive drive;
    // A backslash is an ordinary character in a Linux name but a separator in a drive-letter path.
    // "back\slash.mp3" would read as slash.mp3 in a folder named back, so neither it nor the
    // folder "x\y" may be listed.
    QVERIFY(drive.createFiles({"a.mp3", ".hidden", "back\\slash.mp3", "Music/inner.mp3", "x\\y/inner.mp3"}));
    QVERIFY(drive.createFolder(".config"));
    QVERIFY(QFile::link(drive.host("a.mp3"), drive.host("to-file.mp3")));
    QVERIFY(QFile::link(drive.host("Music"), drive.host("to-folder")));
    QVERIFY(QFile::link(drive.host("gone.mp3"), drive.host("dangling.mp3")));
    // A pipe is neither a file nor a folder and belongs in neither list.
    QCOMPARE(::mkfifo(QFile::encodeName(drive.host("pipe")).constData(), 0644), 0);
    // Bytes that are no UTF-8: the name cannot come back from a QString unchanged.
    const QByteArray invalid = QFile::encodeName(drive.hostRoot()) + "/bad-\xff\xfe.mp3";
    // The host call takes raw bytes, whereas QFile would need a QString, which cannot carry this
    // name.
    const int fd = ::open(invalid.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // The guard below removes both entries. It is declared after the drive and so runs before the
    // drive's own clean-up.
    const QByteArray invalidFolder = QFile::encodeName(drive.hostRoot()) + "/bad-\xc0\xaf";
    QVERIFY(::mkdir(invalidFolder.constData(), 0755) == 0);
    // QTemporaryDir removes by QString names, which cannot reach these.
    const auto removeInvalid = qScopeGuard([&] {
        ::unlink(invalid.constData());
        ::rmdir(invalidFolder.constData());
    });

    HostFileSystem fs(drive.drives());
    // Two spellings of the root, which must list the same.
    for (const QString& root : {QStringLiteral("C:\\"), QStringLiteral("c:/.")}) {
        const Result<FolderListing> files = fs.listFiles(root);
        QVERIFY(files);
        // A link to a file is listed as a file. The dangling link, the pipe, the backslash name
        // and the name that is not UTF-8 are absent, and none of them makes the listing fail.
        QCOMPARE(sorted(files->names), (QStringList{".hidden", "a.mp3", "to-file.mp3"}));

        const Result<FolderListing> folders = fs.listFolders(root);
        QVERIFY(folders);
        QCOMPARE(sorted(folders->names), (QStringList{".config", "Music", "to-folder"}));
    }
    const Result<FolderListing> inner = fs.listFiles("C:\\to-folder");
    QVERIFY(inner);
    QCOMPARE(sorted(inner->names), QStringList{"inner.mp3"});
    // An empty list here means a successful listing without folders; a failure would show up as an
    // entry starting with "error".
    QCOMPARE(sorted(fs.listFolders("C:\\Music")), QStringList{});
}

void TestHostFileSystem::filesOfTheFolderPassAreCurrent()
{
    // The file list asks right after the folder list: the files then come from the folder list's
    // pass, unless the folder changed in between.
    TestDrive drive;
    QVERIFY(drive.createFiles({"Music/a.mp3", "Music/Sub/b.mp3"}));
    HostFileSystem fs(drive.drives());
    QCOMPARE(sorted(fs.listFolders("C:\\Music")), QStringList{"Sub"});
    QCOMPARE(sorted(fs.listFiles("C:\\Music")), QStringList{"a.mp3"});

    QCOMPARE(sorted(fs.listFolders("C:\\Music")), QStringList{"Sub"});
    // One file comes and one goes, so the number of files stays at 1. Comparing counts would miss
    // this change and return the outdated a.mp3.
    QVERIFY(drive.createFiles({"Music/new.mp3"}));
    QVERIFY(QFile::remove(drive.host("Music/a.mp3")));
    const Result<FolderListing> files = fs.listFiles("C:\\Music");
    QVERIFY(files);
    QCOMPARE(sorted(files->names), QStringList{"new.mp3"});

    // Another folder's pass is no answer for this one.
    QCOMPARE(sorted(fs.listFolders("C:\\Music\\Sub")), QStringList{});
    // The latest pass was over Sub, which holds b.mp3. Reusing it without comparing folders would
    // return that name.
    QCOMPARE(sorted(fs.listFiles("C:\\Music")), QStringList{"new.mp3"});

    // A listing's watch tells a change apart from none; a link's target can change unseen, so a
    // folder holding a link gets none.
    const Result<FolderListing> watched = fs.listFiles("C:\\Music");
    // The watch is optional, so it has to be there before it can be asked.
    QVERIFY(watched && watched->watch);
    QVERIFY(watched->watch->unchanged());
    // Asked a second time because asking must not use the watch up or alter its answer.
    QVERIFY(watched->watch->unchanged());
    QVERIFY(drive.createFiles({"Music/later.mp3"}));
    QVERIFY(!watched->watch->unchanged());
    QVERIFY(QFile::link(drive.host("Music/later.mp3"), drive.host("Music/link.mp3")));
    const Result<FolderListing> linked = fs.listFiles("C:\\Music");
    QCOMPARE(sorted(linked), (QStringList{"later.mp3", "link.mp3", "new.mp3"}));
    // The listing itself succeeds; only the watch is missing, so a caller has to allow for that.
    QVERIFY(linked && !linked->watch);
}

void TestHostFileSystem::listsNamesOfOtherScripts()
{
    // The emoji lies above U+FFFF, so it also tests a surrogate pair on the way to UTF-8 bytes and
    // back.
    const QStringList names{QStringLiteral("Müller.mp3"), QStringLiteral("日本語.jpg"),
                            QStringLiteral("emoji \U0001F3B5.mp3")};
    TestDrive drive;
    QVERIFY(drive.createFiles(names));
    HostFileSystem fs(drive.drives());
    QStringList expected = names;
    expected.sort();
    QCOMPARE(sorted(fs.listFiles("C:\\")), expected);
    // The listed name reaches the same file again.
    QCOMPARE(fs.rename("C:\\Müller.mp3", "C:\\MÜLLER.mp3"), Result<>());
    // The content is still the original name in UTF-8, so the case change from ü to Ü reached the
    // right file.
    QCOMPARE(drive.content(QStringLiteral("MÜLLER.mp3")), QStringLiteral("Müller.mp3").toUtf8());
}

// A path that leads to no folder gives 76, whether it is missing, a file or a dangling link. A
// drive that is not ready or not known gives 68.
void TestHostFileSystem::folderFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("error");
    QTest::newRow("existing folder") << "C:\\Music" << 0;
    QTest::newRow("root") << "C:\\" << 0;
    QTest::newRow("link to a folder") << "C:\\to-folder" << 0;
    QTest::newRow("missing") << "C:\\Nowhere" << 76;
    QTest::newRow("below a missing folder") << "C:\\Nowhere\\Deeper" << 76;
    QTest::newRow("a file") << "C:\\a.mp3" << 76;
    QTest::newRow("dangling link") << "C:\\dangling" << 76;
    QTest::newRow("not-ready drive") << "D:\\" << 68;
    QTest::newRow("unknown drive") << "Q:\\" << 68;
}

void TestHostFileSystem::folderFailures()
{
    QFETCH(QString, path);
    QFETCH(int, error);
    TestDrive drive;
    QVERIFY(drive.createFiles({"a.mp3", "Music/b.mp3"}));
    QVERIFY(QFile::link(drive.host("Music"), drive.host("to-folder")));
    QVERIFY(QFile::link(drive.host("gone"), drive.host("dangling")));
    HostFileSystem fs(drive.drives());

    // The check and both listings must report the same number, so that a path that passes the
    // check can also be listed.
    QCOMPARE(errorNumberOf(fs.checkFolder(path)), error);
    const Result<FolderListing> files = fs.listFiles(path);
    QCOMPARE(errorNumberOf(files), error);
    if (files)
        QVERIFY(!files->names.empty());
    QCOMPARE(errorNumberOf(fs.listFolders(path)), error);
}

void TestHostFileSystem::unreadableFolder()
{
    if (::geteuid() == 0)
        QSKIP("running as root: folder permissions are not enforced");
    TestDrive drive;
    QVERIFY(drive.createFiles({"Locked/a.mp3"}));
    // Without read permission the folder can be entered but its names cannot be read. Its mere
    // existence is therefore not enough to pass the check.
    QVERIFY(QFile::setPermissions(drive.host("Locked"), QFile::WriteOwner | QFile::ExeOwner));
    HostFileSystem fs(drive.drives());
    const int checked = errorNumberOf(fs.checkFolder("C:\\Locked"));
    const int listed = errorNumberOf(fs.listFiles("C:\\Locked"));
    // Given back before the comparisons, which leave the function when they fail, so that the
    // folder can be emptied afterwards.
    QFile::setPermissions(drive.host("Locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(checked, 70);
    QCOMPARE(listed, 70);
}

void TestHostFileSystem::listsAHugeFolderQuickly()
{
    constexpr int count = 100000;
    TestDrive drive;
    QVERIFY(drive.createFolder("Big"));
    const QByteArray folder = QFile::encodeName(drive.host("Big"));
    for (int i = 0; i < count; ++i) {
        // The host is called directly to create the files, which stay empty because only their
        // names matter here. Each descriptor is closed at once; 100,000 left open would exceed the
        // usual limit for a process.
        const int fd =
            ::open((folder + "/track" + QByteArray::number(i) + ".mp3").constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    HostFileSystem fs(drive.drives());

    // Timing belongs to the benchmarks; this prints the figures beside the host's own reading.
    qint64 bestListing = std::numeric_limits<qint64>::max();
    // Both figures start at the largest value, so the first run replaces them. The best of three
    // is kept because other load on the machine can only make a run slower.
    qint64 bestReading = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        DIR* dir = ::opendir(folder.constData());
        QVERIFY(dir);
        int entries = 0;
        // This loop does the least any listing must do, reading the entries without building
        // names, and so gives the figure to compare with.
        while (::readdir(dir))
            ++entries;
        ::closedir(dir);
        bestReading = std::min(bestReading, timer.nsecsElapsed());
        // readdir() also returns "." and "..", so 100,002 entries are expected, while listFiles()
        // must leave those two out.
        QCOMPARE(entries, count + 2);

        timer.restart();
        const Result<FolderListing> listing = fs.listFiles("C:\\Big");
        // The time is taken before the result is checked, so neither the checks nor freeing the
        // list counts towards it.
        bestListing = std::min(bestListing, timer.nsecsElapsed());
        QVERIFY(listing);
        QCOMPARE(int(listing->names.size()), count);
    }
    // The times are in nanoseconds, and the whole-number division cuts them to milliseconds, so
    // 12,900,000 prints as 12. They are reported only: no slow run fails the test.
    qInfo("%d files listed in %lld ms; reading the folder alone takes %lld ms", count, bestListing / 1000000,
          bestReading / 1000000);
}

// No window is needed, so a QCoreApplication is enough. The moc file below must come after the
// class, which is declared in this same source.
QTEST_GUILESS_MAIN(TestHostFileSystem)
#include "tst_hostfilesystem.moc"
