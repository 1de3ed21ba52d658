// SPDX-License-Identifier: GPL-3.0-or-later

// Faults from outside the program: files and folders changed by others while shown, folders and
// media that refuse, faults the host cannot be made to produce here (injected), and settings files
// that cannot be used. In every case no file is lost or replaced and the program goes on or ends
// as it should.
#include "DirListBox.h"
#include "FaultyFileSystem.h"
#include "FileListBox.h"
#include "Form2.h"
#include "MainWindowFixture.h"
#include "NamingOracle.h"
#include "Settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Relative to the root of the test drive; the program sees it as C:\Work\Folder. The files startIn
// puts there hold their own relative path as content, so the tests can tell which file ended up
// under a name.
const QString folder = QStringLiteral("Work/Folder");

// Asks the drive, not the window's list, so it shows what really happened on disk. Folders are
// left out, and capitals sort before small letters, as in A.MP3, B.MP3, b.mp3.
QStringList filesIn(const MainWindowFixture& fixture, const QString& relative = folder)
{
    return fixture.env.drive.filesIn(relative);
}

// A file another program writes; false when it cannot.
bool writeFile(const QString& hostPath, const QByteArray& content)
{
    // NewOnly makes the open fail when the name is taken, so the other program's file cannot
    // overwrite one the test is about to check.
    QFile file(hostPath);
    return file.open(QIODevice::NewOnly) && file.write(content) == content.size();
}

// Root passes over permission bits, so tests that rely on them skip when this is true, while the
// one that mounts a medium skips when it is false.
bool isRoot()
{
    return ::geteuid() == 0;
}

// A read-only tmpfs mounted over a folder, holding the files given; unmounted when it goes.
class ReadOnlyMount {
public:
    // The files have to be written while the mount is still writable, and only then is it made
    // read-only. A step that fails just returns, leaving m_readOnly false for the test to see.
    ReadOnlyMount(const QString& hostFolder, const QStringList& names)
        : m_folder(hostFolder)
    {
        QDir().mkpath(hostFolder);
        // Anything but 0 counts as failure, which also covers a mount command that cannot be
        // started, as execute then returns a negative number.
        if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "rw,size=1m", "tmpfs", hostFolder}) != 0)
            return;
        // Set before the files are written, so that the destructor unmounts even if writing one of
        // them fails.
        m_mounted = true;
        for (const QString& name : names) {
            // Local to the loop body, so each file is closed before the remount; one still open
            // for writing would make the remount to read-only fail as busy.
            QFile file(hostFolder + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write("content of " + name.toUtf8()) < 0)
                return;
        }
        m_readOnly = QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", hostFolder}) == 0;
    }
    ~ReadOnlyMount()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    // True only when the mount, the files and the remount all succeeded.
    bool isReadOnly() const { return m_readOnly; }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_readOnly = false;
};

// Puts the permission bits back so the temporary folder can go; declared after the fixture.
struct ModeRestore {
    QString path;
    // Runs on the early return of a failed QVERIFY too. The execute bit matters as much as the
    // others: without it the entries of a folder cannot be reached, nor removed.
    ~ModeRestore() { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
};
} // namespace

// The tests build a fixture of their own, bring about a fault, drive the window as a user would,
// and then compare the messages shown, the state of the window and the files on the drive. A fault
// comes from the host itself where it can be made there, and otherwise from a FaultyFileSystem put
// between the program and the drive.
class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void fileChangedByAnotherProgram_data();
    void fileChangedByAnotherProgram();
    void folderPutUnderAListedNameMidBatch();
    void folderRemovedWhileShown();
    void folderThatCannotBeRead();
    void unreadableFolderInjected();
    void readOnlyFolder();
    void hostRefusesTheNewName_data();
    void hostRefusesTheNewName();
    void readOnlyMedium();
    void injectedRenameFaults_data();
    void injectedRenameFaults();
    void busyFileOnDeleteAndApply();
    void unusableSettingsFile_data();
    void unusableSettingsFile();
};

// Qt Test calls this after every row. The fixture is local to the test and already gone by then,
// so a window still open here was left behind.
void TestFaults::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

void TestFaults::fileChangedByAnotherProgram_data()
{
    QTest::addColumn<int>("atHandOff"); // 0: before the batch starts
    // A keyword that the act lambda of the test turns into a change to b.mp3 or to its new name.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("description");
    // The files left in the folder, sorted. In these rows a.mp3 is renamed, b.mp3 fails and c.mp3
    // keeps its name: the batch stops at the first failure and does not undo what it has done.
    QTest::addColumn<QStringList>("after");

    QTest::newRow("removed before the batch") << 0 << "remove"
                                              << "File not found" << QStringList{"A.MP3", "c.mp3"};
    QTest::newRow("renamed before the batch") << 0 << "rename"
                                              << "File not found" << QStringList{"A.MP3", "c.mp3", "elsewhere.mp3"};
    QTest::newRow("removed between two entries") << 2 << "remove"
                                                 << "File not found" << QStringList{"A.MP3", "c.mp3"};
    // The watch sees the change: the listing no longer vouches for b.mp3, and the batch looks at it.
    QTest::newRow("replaced by a folder before the batch") << 0 << "folder"
                                                           << "File not found" << QStringList{"A.MP3", "c.mp3"};
    // Another program takes the new name just before the rename: it must not be replaced.
    QTest::newRow("new name taken between two entries")
        << 2 << "take"
        << "File already exists" << QStringList{"A.MP3", "B.MP3", "b.mp3", "c.mp3"};
}

void TestFaults::fileChangedByAnotherProgram()
{
    QFETCH(int, atHandOff);
    QFETCH(QString, change);
    QFETCH(QString, description);
    QFETCH(QStringList, after);
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(folder, " *.mp3", {"a.mp3", "b.mp3", "c.mp3"}));
    Form1& form = fixture.form();
    QCOMPARE(form.File1->count(), 3);
    TestDrive& drive = fixture.env.drive;
    // Whether the other program's change was made; checked once the batch is over.
    bool changed = false;
    // May run from inside the batch, where a failing QVERIFY would leave only this lambda and let
    // the test go on; the result is kept in changed instead.
    const auto act = [&] {
        const QString b = drive.host(folder + "/b.mp3");
        if (change == QLatin1String("remove"))
            changed = QFile::remove(b);
        else if (change == QLatin1String("rename"))
            changed = QFile::rename(b, drive.host(folder + "/elsewhere.mp3"));
        else if (change == QLatin1String("folder"))
            changed = QFile::remove(b) && QDir().mkdir(b);
        else if (change == QLatin1String("take"))
            changed = writeFile(drive.host(folder + "/B.MP3"), "taken by another program");
    };
    if (atHandOff == 0) {
        act();
        QVERIFY(changed);
    } else {
        // Called after each hand-off during the batch; comparing the count makes the change happen
        // once, at a point where b.mp3 has yet to be renamed.
        fixture.env.program.afterHandOff = [&] {
            if (fixture.env.program.handOffs == atHandOff)
                act();
        };
    }
    // The braces hold the prefix, the text to find and its replacement, which Upper does not need.
    // The last argument says that an error report is expected.
    QVERIFY(fixture.runBatch(Method::Upper, {}, true));
    // Guards against a pass for the wrong reason: if the chosen hand-off never came, nothing would
    // have been changed.
    QVERIFY(changed);
    QVERIFY(fixture.reportedOnly(description));
    QVERIFY(form.Image3->isVisible());
    // Counts the entries dealt with before the failure, here a.mp3 alone.
    QCOMPARE(form.Label4->text(), QStringLiteral("1"));
    QCOMPARE(filesIn(fixture), after);
    // Checks the bytes and not just the name: A.MP3 must be the former a.mp3.
    QCOMPARE(drive.content(folder + "/A.MP3"), QByteArray("Work/Folder/a.mp3"));
    QCOMPARE(drive.content(folder + "/c.mp3"), QByteArray("Work/Folder/c.mp3"));
    // Both files must survive with their own content: b.mp3 under its old name, and the newcomer
    // under the name the batch wanted.
    if (change == QLatin1String("take")) {
        QCOMPARE(drive.content(folder + "/b.mp3"), QByteArray("Work/Folder/b.mp3"));
        QCOMPARE(drive.content(folder + "/B.MP3"), QByteArray("taken by another program"));
    }
    if (change == QLatin1String("folder"))
        QVERIFY(QFileInfo(drive.host(folder + "/b.mp3")).isDir()); // a folder is never renamed
    form.close();
}

void TestFaults::folderPutUnderAListedNameMidBatch()
{
    // The listing vouched for b.mp3 as a file when the batch began, and the batch renames it
    // without looking at it again (that look cost a tenth of each rename). A folder another
    // program puts under that name meanwhile is renamed as the file would have been: whole,
    // with what it holds, never onto another name.
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(folder, " *.mp3", {"a.mp3", "b.mp3", "c.mp3"}));
    TestDrive& drive = fixture.env.drive;
    bool changed = false;
    fixture.env.program.afterHandOff = [&] {
        // createFile also makes the folder b.mp3 that holds inner, which works only once the file
        // of that name is gone.
        if (fixture.env.program.handOffs == 2)
            changed = QFile::remove(drive.host(folder + "/b.mp3")) && drive.createFile(folder + "/b.mp3/inner", "x");
    };
    QVERIFY(fixture.runBatch(Method::Upper));
    QVERIFY(changed);
    QVERIFY(fixture.env.messages.shown().isEmpty());
    // B.MP3 is missing here because it is a folder now; the file inside it, checked next, shows
    // that it was renamed.
    QCOMPARE(filesIn(fixture), (QStringList{"A.MP3", "C.MP3"}));
    QCOMPARE(drive.content(folder + "/B.MP3/inner"), QByteArray("x"));
    QCOMPARE(drive.content(folder + "/C.MP3"), QByteArray("Work/Folder/c.mp3"));
    fixture.form().close();
}

void TestFaults::folderRemovedWhileShown()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(folder, " *.mp3", {"a.mp3", "b.mp3"}));
    Form1& form = fixture.form();
    // A file beside the doomed folder, so that the snapshot below is not empty and would show harm
    // done to a neighbour.
    QVERIFY(fixture.env.drive.createFiles({"Work/other.mp3"}));
    QVERIFY(QDir(fixture.env.drive.host(folder)).removeRecursively());
    // Taken after the folder is gone, so the comparison at the end also proves that no step
    // created it again.
    const DriveSnapshot before = fixture.snapshot();

    const QString labelBefore = form.Label4->text();
    // Would turn a.mp3 into pa.mp3, but the list still shows entries whose files no longer exist.
    QVERIFY(fixture.runBatch(Method::Prefix, {QStringLiteral("p"), {}, {}}, true));
    QVERIFY(fixture.reportedOnly(QStringLiteral("File not found")));
    QVERIFY(form.Image3->isVisible());
    QCOMPARE(form.Label4->text(), labelBefore); // the first entry failed

    // The dialog fails silently and stays; nothing appears in the folder's place.
    fixture.env.messages.clear();
    Form2* dialog = fixture.openRenameDialog(QStringLiteral("a.mp3"));
    QVERIFY(dialog);
    dialog->Text1->setText(QStringLiteral("z.mp3"));
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    QVERIFY(form.form2Exists() && form.form2().isVisible());
    QVERIFY(fixture.env.messages.shown().isEmpty());
    form.closeForm2();

    // The delete fails silently and re-reads: the list empties, leaving nothing a batch could use.
    fixture.env.messages.expect(MessageBox::Yes);
    form.Delete->trigger();
    // One message is the question itself; a second would be an error report.
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    QCOMPARE(form.File1->count(), 0);
    QVERIFY(fixture.driveIs(before));
    form.close();
}

void TestFaults::folderThatCannotBeRead()
{
    if (isRoot())
        QSKIP("running as root: folder permissions are not enforced; the injected variant covers it");
    MainWindowFixture fixture;
    ModeRestore restore{fixture.env.drive.host(folder)};
    QVERIFY(fixture.startIn(folder, " *.mp3", {"a.mp3", "b.mp3"}));
    Form1& form = fixture.form();
    QCOMPARE(form.File1->count(), 2);
    // An empty set of permissions takes every bit away, so the folder can be neither listed nor
    // entered. It comes after startIn, which needs access to fill and show it.
    QVERIFY(QFile::setPermissions(fixture.env.drive.host(folder), QFileDevice::Permissions()));
    fixture.typeFilter(QStringLiteral("*.mp3")); // re-reads the folder
    QCOMPARE(form.File1->count(), 0);
    QVERIFY(!form.Command1->isEnabled());
    QVERIFY(fixture.env.messages.shown().isEmpty());
    // Not left to ModeRestore, which acts only at the end of the test: the next check has to read
    // the folder again.
    QVERIFY(
        QFile::setPermissions(fixture.env.drive.host(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(filesIn(fixture), (QStringList{"a.mp3", "b.mp3"}));
    form.close();
}

void TestFaults::unreadableFolderInjected()
{
    MainWindowFixture fixture;
    // Passes calls on to the fixture's own file system, except those a rule tells it to fail, and
    // records them. It does the same job as the permission bits in the test above, but also when
    // running as root.
    FaultyFileSystem faulty(fixture.env.files);
    QVERIFY(fixture.startIn(folder, " *.mp3", {"a.mp3", "b.mp3"}, &faulty));
    Form1& form = fixture.form();
    QCOMPARE(form.File1->count(), 2);
    const QString shown = TestDrive::drivePath(folder);
    // Set after the start so that the first listing succeeds and there are entries to go stale.
    // The rule names one path, so listing other folders still works.
    faulty.failWhen(
        FaultyFileSystem::Op::ListFiles, [&](const QString& path) { return path == shown; }, 70);
    fixture.typeFilter(QStringLiteral("*.mp3"));
    QCOMPARE(form.File1->count(), 0); // no stale entries a batch could act on
    QVERIFY(!form.Command1->isEnabled());
    QVERIFY(fixture.env.messages.shown().isEmpty());
    // No rename was even attempted, which the unchanged files alone would not prove.
    QCOMPARE(faulty.count(FaultyFileSystem::Op::Rename), 0);
    QCOMPARE(filesIn(fixture), (QStringList{"a.mp3", "b.mp3"}));
    form.close();
}

void TestFaults::readOnlyFolder()
{
    if (isRoot())
        QSKIP("running as root: a read-only folder is writable to root; the read-only medium covers it");
    MainWindowFixture fixture;
    ModeRestore restore{fixture.env.drive.host(folder)};
    QVERIFY(fixture.startIn(folder, " *.mp3", {"a.mp3", "b.mp3"}));
    Form1& form = fixture.form();
    // Listing still works, but renaming or deleting an entry needs write permission on the folder
    // that holds it, whatever the file's own bits are.
    QVERIFY(QFile::setPermissions(fixture.env.drive.host(folder), QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(fixture.runBatch(Method::Upper, {}, true));
    QVERIFY(fixture.reportedOnly(QStringLiteral("Permission denied")));
    QVERIFY(form.Image3->isVisible());
    QCOMPARE(filesIn(fixture), (QStringList{"a.mp3", "b.mp3"}));

    // Drops the report of the batch, so that the count below covers the delete alone.
    fixture.env.messages.clear();
    QVERIFY(fixture.clickEntry(QStringLiteral("a.mp3")));
    fixture.env.messages.expect(MessageBox::Yes);
    form.Delete->trigger();
    QCOMPARE(fixture.env.messages.shown().size(), 1); // the question only
    QCOMPARE(filesIn(fixture), (QStringList{"a.mp3", "b.mp3"}));
    form.close();
}

void TestFaults::hostRefusesTheNewName_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("description");
    // The 252 letters and the 5 of "a.mp3" make 257, over the 255 that an entry name may have.
    QTest::newRow("name too long") << QString(252, QLatin1Char('p')) << "Bad file name or number";
    // The backslash separates folders, so the new name is Nowhere\a.mp3, in a folder that does not
    // exist.
    QTest::newRow("folder of the new name missing") << "Nowhere\\"
                                                    << "Path not found";
}

void TestFaults::hostRefusesTheNewName()
{
    QFETCH(QString, prefix);
    QFETCH(QString, description);
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(folder, " *.mp3", {"a.mp3", "b.mp3"}));
    Form1& form = fixture.form();
    const DriveSnapshot before = fixture.snapshot();
    QVERIFY(fixture.runBatch(Method::Prefix, {prefix, {}, {}}, true));
    QVERIFY(fixture.reportedOnly(description));
    QVERIFY(form.Image3->isVisible());
    QCOMPARE(fixture.entries(), (QStringList{"a.mp3", "b.mp3"})); // not re-read
    QCOMPARE(form.ShowSelected(), 2);
    QVERIFY(fixture.driveIs(before));
    form.close();
}

void TestFaults::readOnlyMedium()
{
    if (!isRoot())
        QSKIP("mounting a read-only tmpfs needs root");
    MainWindowFixture fixture;
    const QString media = QStringLiteral("Media");
    // Declared after the fixture and so destroyed before it: the medium is unmounted before the
    // temporary folder beneath it is removed.
    ReadOnlyMount mount(fixture.env.drive.host(media), {"a.mp3", "b.mp3"});
    if (!mount.isReadOnly())
        QSKIP("mount -t tmpfs or its remount read-only failed here");
    // No names are given, unlike in the other tests: the files are already on the medium, which
    // can take no more.
    QVERIFY(fixture.startIn(media, " *.mp3"));
    Form1& form = fixture.form();
    QCOMPARE(form.File1->count(), 2);
    const DriveSnapshot before = fixture.snapshot();

    QVERIFY(fixture.runBatch(Method::Upper, {}, true));
    // Not the "Permission denied" of a folder without write permission: a read-only medium is
    // reported in other words.
    QVERIFY(fixture.reportedOnly(QStringLiteral("Path/File access error")));
    QVERIFY(form.Image3->isVisible());

    fixture.env.messages.clear();
    Form2* dialog = fixture.openRenameDialog(QStringLiteral("a.mp3"));
    QVERIFY(dialog);
    dialog->Text1->setText(QStringLiteral("z.mp3"));
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    QVERIFY(form.form2Exists() && form.form2().isVisible()); // silent, stays open
    form.closeForm2();
    fixture.env.messages.expect(MessageBox::Yes);
    form.Delete->trigger();
    QCOMPARE(fixture.env.messages.shown().size(), 1); // the question only
    QCOMPARE(form.File1->count(), 2);
    QVERIFY(fixture.driveIs(before));
    form.close();
}

void TestFaults::injectedRenameFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("names");
    // The Method value is stored as an int and cast back where the batch is run.
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("description"); // empty: no report
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("label");

    QTest::newRow("busy file") << "busy b.mp3" << QStringList{"a.mp3", "b.mp3", "c.mp3"} << int(Method::Upper) << ""
                               << ""
                               << "Path/File access error" << QStringList{"A.MP3", "b.mp3", "c.mp3"} << "1";
    // The first two renames, of a.mp3 and b.mp3, go through and stay; the third, of c.mp3, fails,
    // so the label ends at 2.
    QTest::newRow("disk full at the third rename")
        << "full at 3" << QStringList{"a.mp3", "b.mp3", "c.mp3"} << int(Method::Upper) << ""
        << ""
        << "Path/File access error" << QStringList{"A.MP3", "B.MP3", "c.mp3"} << "2";
    // On a volume that ignores case, b -> A names the entry a.mp3.
    QTest::newRow("case-insensitive volume, another file")
        << "case" << QStringList{"a.mp3", "b.mp3"} << int(Method::Replace) << "b"
        << "A"
        << "File already exists" << QStringList{"a.mp3", "b.mp3"} << "1"; // a.mp3 kept its name, and counts
    // On such a volume A.MP3 already exists when a.mp3 is to become it, but it is the same file,
    // so this must not count as a name taken.
    QTest::newRow("case-insensitive volume, the file itself")
        << "case" << QStringList{"a.mp3", "c.mp3"} << int(Method::Upper) << ""
        << ""
        << "" << QStringList{"A.MP3", "C.MP3"} << "2";
}

void TestFaults::injectedRenameFaults()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, names);
    QFETCH(int, method);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, description);
    QFETCH(QStringList, after);
    QFETCH(QString, label);
    MainWindowFixture fixture;
    FaultyFileSystem faulty(fixture.env.files);
    // Paths reach the file system in the program's own form, with backslashes. The comparison
    // minds letter case, so a path ending in B.MP3 is not caught.
    if (fault == QLatin1String("busy b.mp3"))
        faulty.failWhen(
            FaultyFileSystem::Op::Rename, [](const QString& path) { return path.endsWith(QLatin1String("\\b.mp3")); },
            75);
    else if (fault == QLatin1String("full at 3"))
        faulty.failNth(FaultyFileSystem::Op::Rename, 3, 75);
    else
        faulty.setCaseInsensitive(true);
    QVERIFY(fixture.startIn(folder, " *.mp3", names, &faulty));
    Form1& form = fixture.form();
    // In the row that replaces b with A, a.mp3 holds no b and stays as it is, while b.mp3 should
    // become A.mp3, which a volume that ignores case finds to be a.mp3.
    QVERIFY(fixture.runBatch(Method(method), {{}, from, to}, !description.isEmpty()));
    if (description.isEmpty())
        QVERIFY(fixture.env.messages.shown().isEmpty());
    else
        QVERIFY(fixture.reportedOnly(description));
    QVERIFY(form.Image3->isVisible());
    QCOMPARE(form.Label4->text(), label);
    QCOMPARE(filesIn(fixture), after);
    // Each file holds its original path, so the sorted contents must equal the paths the test
    // began with. A file lost, doubled or overwritten shows up here, whatever the names are now.
    QStringList contents;
    for (const QString& name : after)
        contents << QString::fromUtf8(fixture.env.drive.content(folder + QLatin1Char('/') + name));
    std::sort(contents.begin(), contents.end());
    // Needs no sorting, since every row lists its names in order.
    QStringList expected;
    for (const QString& name : names)
        expected << folder + QLatin1Char('/') + name;
    QCOMPARE(contents, expected);
    form.close();
}

void TestFaults::busyFileOnDeleteAndApply()
{
    MainWindowFixture fixture;
    FaultyFileSystem faulty(fixture.env.files);
    // These two rules match any path, so each delete and each rename in this test fails with 75,
    // the number that the batch rows above see reported as "Path/File access error".
    faulty.failWhen(
        FaultyFileSystem::Op::Remove, [](const QString&) { return true; }, 75);
    faulty.failWhen(
        FaultyFileSystem::Op::Rename, [](const QString&) { return true; }, 75);
    QVERIFY(fixture.startIn(folder, " *.mp3", {"a.mp3", "b.mp3"}, &faulty));
    Form1& form = fixture.form();
    QVERIFY(fixture.clickEntry(QStringLiteral("b.mp3")));
    // Created behind the window's back, after the folder was listed; the count of 3 below can only
    // come from reading it again.
    QVERIFY(fixture.env.drive.createFiles({folder + "/c.mp3"}));
    fixture.env.messages.expect(MessageBox::Yes);
    form.Delete->trigger();
    QCOMPARE(fixture.env.messages.shown().size(), 1); // the question only
    QCOMPARE(form.File1->count(), 3);                 // re-read all the same
    const auto removed = std::find_if(faulty.calls().begin(), faulty.calls().end(),
                                      [](const auto& call) { return call.op == FaultyFileSystem::Op::Remove; });
    // Has to pass before the iterator is used; it also proves that the delete reached the file
    // system and was not dropped earlier.
    QVERIFY(removed != faulty.calls().end());
    // The clicked entry, by its full path, and not the first one in the list.
    QCOMPARE(removed->path, QStringLiteral("C:\\Work\\Folder\\b.mp3"));

    Form2* dialog = fixture.openRenameDialog(QStringLiteral("a.mp3"));
    QVERIFY(dialog);
    dialog->Text1->setText(QStringLiteral("z.mp3"));
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    QCOMPARE(fixture.env.messages.shown().size(), 1); // silent
    // The dialog stays open and keeps the typed name, so the user can try again.
    QVERIFY(form.form2Exists() && form.form2().Text1->text() == QLatin1String("z.mp3"));
    QCOMPARE(filesIn(fixture), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
    form.close();
}

void TestFaults::unusableSettingsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // a word the report must hold
    QTest::newRow("garbage bytes") << "garbage"
                                   << "damaged";
    QTest::newRow("unreadable") << "unreadable"
                                << "cannot be written";
    QTest::newRow("a folder in its place") << "folder"
                                           << "folder";
}

void TestFaults::unusableSettingsFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == QLatin1String("unreadable") && isRoot())
        QSKIP("running as root: file permissions are not enforced");
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3"}));
    const QString file = fixture.env.settingsDir.filePath(QStringLiteral("Peltomark.conf"));
    QByteArray garbage;
    // A fixed sequence, so the file can be compared byte for byte later. As 37 is odd, 256 steps
    // give every byte value once, and 512 give each twice: 11, 48, 85 and so on.
    for (int i = 0; i < 512; ++i)
        garbage.append(char((i * 37 + 11) & 0xff));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    } else {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(kind == QLatin1String("garbage")
                      ? garbage
                      : QByteArray("[Quorvane]\nLastFolder=C:\\\\Music\nFileType=*.wav\n"));
        out.close();
        // Only after the content is written and the file closed, since the file could not be
        // opened for writing afterwards.
        if (kind == QLatin1String("unreadable"))
            QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
    }

    // Start-up falls back to the defaults.
    Form1& form = fixture.start();
    if (kind == QLatin1String("garbage")) {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), garbage); // reading changes nothing
    }
    // The defaults, and not the *.wav and C:\Music that the unreadable file holds.
    QCOMPARE(form.Combo1->currentText(), QStringLiteral("Mp3"));
    QCOMPARE(form.Dir1->path(), QStringLiteral("C:\\"));
    QVERIFY(fixture.env.messages.shown().isEmpty());

    // Exit reports the refusal once, and the program ends all the same.
    fixture.env.messages.expect(MessageBox::Ok);
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    const auto& box = fixture.env.messages.shown().first();
    // The prompt must name the setting that could not be saved and give the reason; it is printed
    // when the check fails.
    QVERIFY2(box.prompt.contains(QStringLiteral("LastDrive")) && box.prompt.contains(reason), qPrintable(box.prompt));
    QCOMPARE(box.buttons, MessageBox::Buttons::Ok);
    // A refusal to save must not keep the user in the program: it is ending and the window is
    // gone.
    QVERIFY(fixture.env.program.isEnding());
    QVERIFY(!form.isVisible());

    // What was there is left for the user to mend.
    if (kind == QLatin1String("garbage")) {
        // Read once more after the exit: the failed save must not have emptied or rewritten the
        // damaged file.
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), garbage);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QFileInfo(file).isDir());
    } else {
        // Succeeds only if the file is still there, and gives its owner access to it again.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    }
}

// Unlike the tests of plain strings, these show real widgets and need a full QApplication, which
// this macro creates.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
