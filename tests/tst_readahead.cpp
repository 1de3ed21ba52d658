// SPDX-License-Identifier: GPL-3.0-or-later

// The restored folder read ahead, on a thread of its own while the window is built: what the lists
// take from it is what a read at that moment would give, whatever changed in between.
#include "CollationOracle.h"
#include "DirListBox.h"
#include "FileListBox.h"
#include "LocaleScope.h"
#include "MainWindowFixture.h"
#include "ProgramSuite.h"
#include "QuorVaneApp.h"
#include "Settings.h"
#include "TestPlatform.h"
#include "WithoutAccessOverride.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder list's rows as it shows them: the drive, the folders down to the current one, its
// subfolders.
QStringList rowsOf(const DirListBox& list)
{
    QStringList rows;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        rows << list.model()->index(row, 0).data().toString();
    return rows;
}

QStringList sortedNames(const NameList& names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

// The names in the order the listing gives them.
QStringList inOrder(const FolderListing& listing)
{
    QStringList names;
    for (const quint32 index : listing.order)
        names << listing.names[qsizetype(index)];
    return names;
}

// What a change does to the folder "Music" of drive C between the read ahead and its use.
enum class Change {
    None,
    AddFile,
    RemoveFile,
    RenameFile,
    AddFolder,
    ReplaceFolder,           // the path now leads to another folder
    LinkTargetBecomesFolder, // no event in the folder itself
    MakeUnreadable,
};

} // namespace

Q_DECLARE_METATYPE(Change)

namespace {

bool apply(Change change, TestDrive& drive)
{
    const QString music = drive.host(QStringLiteral("Music"));
    switch (change) {
    case Change::None:
        return true;
    case Change::AddFile:
        return drive.createFiles({"Music/c.mp3"});
    case Change::RemoveFile:
        return QFile::remove(music + QStringLiteral("/a.mp3"));
    case Change::RenameFile:
        return QFile::rename(music + QStringLiteral("/a.mp3"), music + QStringLiteral("/z.mp3"));
    case Change::AddFolder:
        return drive.createFolder(QStringLiteral("Music/New"));
    case Change::ReplaceFolder:
        return QDir().rename(music, drive.host(QStringLiteral("Old"))) && drive.createFiles({"Music/other.mp3"});
    case Change::LinkTargetBecomesFolder:
        return QFile::remove(drive.host(QStringLiteral("Elsewhere/target"))) &&
               drive.createFolder(QStringLiteral("Elsewhere/target"));
    case Change::MakeUnreadable:
        return ::chmod(QFile::encodeName(music).constData(), 0) == 0;
    }
    return false;
}

// Waits until the read ahead has read its last entry, so that a change made next is one it
// cannot have seen.
bool readAheadFinishes(const HostFileSystem& files)
{
    return QTest::qWaitFor([&] { return files.readAheadDone(); }, 10000);
}

// "Music" on drive C, as the lists name it.
const QString musicFolder = QStringLiteral("C:\\Music");

// Makes the files on drive C, reads "Music" ahead and waits for the read to end; false when a file
// cannot be made or the read never ends.
bool readMusicAhead(TestPlatform& env, const QStringList& files)
{
    if (!env.drive.createFiles(files))
        return false;
    env.files.readAhead(musicFolder);
    return env.files.isReadingAhead() && readAheadFinishes(env.files);
}

} // namespace

class TestReadAhead : public QObject {
    Q_OBJECT
public:
    explicit TestReadAhead(QString home)
        : m_home(std::move(home))
    {
    }

private slots:
    void takesWhatAReadWouldGive_data();
    void takesWhatAReadWouldGive();
    void waitsForAReadStillUnderWay();
    void anotherFolderFirstLeavesItWaiting();
    void finishesAChangeOfCaseCutOffAtTheTransitName();
    void noReadAheadOfAFolderThatCannotBeRead();
    void fileAddedBeforeTheWindowLoadsIsListed();
    void programReadsTheRememberedFolderAhead();
    void aLargeFolderComesInTheDesktopsOrder();
    void cleanup();

private:
    QString m_home; // this run's HOME, with the program's settings in its "config"
};

void TestReadAhead::takesWhatAReadWouldGive_data()
{
    QTest::addColumn<bool>("link"); // Music/link.mp3 leads to a file in another folder
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("foldersFirst"); // as the start asks; else the file list alone
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<int>("error");
    struct Row {
        const char* name;
        bool link;
        Change change;
        QStringList files, folders;
        int error;
    };
    const QStringList folders{"Elsewhere", "Sub"};
    const Row rows[] = {
        {"nothing changed", false, Change::None, {"a.mp3", "b.mp3"}, folders, 0},
        {"a file added", false, Change::AddFile, {"a.mp3", "b.mp3", "c.mp3"}, folders, 0},
        {"a file removed", false, Change::RemoveFile, {"b.mp3"}, folders, 0},
        {"a file renamed", false, Change::RenameFile, {"b.mp3", "z.mp3"}, folders, 0},
        {"a folder added", false, Change::AddFolder, {"a.mp3", "b.mp3"}, {"Elsewhere", "New", "Sub"}, 0},
        {"the path leads to another folder", false, Change::ReplaceFolder, {"other.mp3"}, {}, 0},
        {"the folder made unreadable", false, Change::MakeUnreadable, {}, {}, 70},
        {"a link, nothing changed", true, Change::None, {"a.mp3", "b.mp3", "link.mp3"}, folders, 0},
        {"a link now leads to a folder",
         true,
         Change::LinkTargetBecomesFolder,
         {"a.mp3", "b.mp3"},
         {"Elsewhere", "Sub", "link.mp3"},
         0},
    };
    for (const Row& row : rows) {
        for (const bool foldersFirst : {true, false}) {
            QTest::addRow("%s, %s", row.name, foldersFirst ? "folder list first" : "file list alone")
                << row.link << row.change << foldersFirst << row.files << row.folders << row.error;
        }
    }
}

void TestReadAhead::takesWhatAReadWouldGive()
{
    QFETCH(bool, link);
    QFETCH(Change, change);
    QFETCH(bool, foldersFirst);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(int, error);
    TestPlatform env;
    // A link whose target lies in another folder: what it leads to changes without an event in
    // this one.
    QVERIFY(env.drive.createFiles({"Elsewhere/target"}));
    QVERIFY(env.drive.createFolder(QStringLiteral("Music")));
    if (link)
        QCOMPARE(::symlink("../Elsewhere/target", QFile::encodeName(env.drive.host("Music/link.mp3")).constData()), 0);
    WithoutAccessOverride unprivileged; // root reads a folder of mode 0 too
    QVERIFY(unprivileged.isDropped());
    const auto restoreMode =
        qScopeGuard([&] { ::chmod(QFile::encodeName(env.drive.host(QStringLiteral("Music"))).constData(), 0755); });

    QVERIFY(readMusicAhead(env, {"Music/a.mp3", "Music/b.mp3", "Music/Sub/x.mp3", "Music/Elsewhere/y.mp3"}));
    QVERIFY(apply(change, env.drive));

    if (foldersFirst) {
        const Result<FolderListing> listedFolders = env.files.listFolders(musicFolder);
        QVERIFY(!env.files.isReadingAhead());
        if (error != 0) {
            QVERIFY(!listedFolders);
            QCOMPARE(listedFolders.error().number, error);
        } else {
            QVERIFY2(listedFolders, "the folder was not listed");
            QCOMPARE(sortedNames(listedFolders->names), folders);
        }
    }
    const Result<FolderListing> listedFiles = env.files.listFiles(musicFolder);
    QVERIFY(!env.files.isReadingAhead());
    if (error != 0) {
        QVERIFY(!listedFiles);
        QCOMPARE(listedFiles.error().number, error);
        return;
    }
    QVERIFY2(listedFiles, "the folder was not listed");
    QCOMPARE(sortedNames(listedFiles->names), files);
}

void TestReadAhead::waitsForAReadStillUnderWay()
{
    // Asked for at once, the folder is listed whole: the list waits for the thread.
    TestPlatform env;
    QStringList names;
    for (int i = 0; i < 3000; ++i)
        names << QStringLiteral("Music/track %1.mp3").arg(i);
    QVERIFY(env.drive.createFiles(names));
    env.files.readAhead(musicFolder);
    const Result<FolderListing> listedFolders = env.files.listFolders(musicFolder);
    const Result<FolderListing> listed = env.files.listFiles(musicFolder);
    QVERIFY(listedFolders && listed);
    QCOMPARE(listed->names.size(), 3000);
    QCOMPARE(sortedNames(listed->names), env.drive.filesIn(QStringLiteral("Music")));
}

void TestReadAhead::anotherFolderFirstLeavesItWaiting()
{
    // The folder list starts on the process's current folder before the restored one is asked
    // for; that read leaves the read ahead for its own folder, which still sees later changes.
    TestPlatform env;
    QVERIFY(readMusicAhead(env, {"Music/a.mp3", "top.mp3"}));
    const Result<FolderListing> root = env.files.listFiles(TestDrive::drivePath(QString()));
    QVERIFY(root);
    QCOMPARE(sortedNames(root->names), QStringList{"top.mp3"});
    QVERIFY(env.files.isReadingAhead());

    QVERIFY(env.drive.createFiles({"Music/b.mp3"}));
    const Result<FolderListing> listed = env.files.listFiles(musicFolder);
    QVERIFY(listed);
    QCOMPARE(sortedNames(listed->names), (QStringList{"a.mp3", "b.mp3"}));
    QVERIFY(!env.files.isReadingAhead());
}

void TestReadAhead::finishesAChangeOfCaseCutOffAtTheTransitName()
{
    // Read on the thread, renamed on the caller's when taken, as any read of the folder does.
    TestPlatform env;
    QVERIFY(readMusicAhead(env, {"Music/~qv-renaming-0-bffa798e~song.mp3", "Music/other.mp3"}));
    QCOMPARE(env.drive.filesIn(QStringLiteral("Music")),
             (QStringList{"other.mp3", "~qv-renaming-0-bffa798e~song.mp3"}));
    const Result<FolderListing> listedFolders = env.files.listFolders(musicFolder);
    const Result<FolderListing> listed = env.files.listFiles(musicFolder);
    QVERIFY(listedFolders && listed);
    QCOMPARE(sortedNames(listed->names), (QStringList{"other.mp3", "song.mp3"}));
    QCOMPARE(inOrder(*listed), (QStringList{"other.mp3", "song.mp3"})); // in order under its new name
    QCOMPARE(env.drive.filesIn(QStringLiteral("Music")), (QStringList{"other.mp3", "song.mp3"}));
}

void TestReadAhead::noReadAheadOfAFolderThatCannotBeRead()
{
    TestPlatform env;
    QVERIFY(env.drive.createFiles({"a.mp3"}));
    for (const QString& path : {TestDrive::drivePath(QStringLiteral("Missing")), QStringLiteral("D:\\"),
                                QStringLiteral("no path"), TestDrive::drivePath(QStringLiteral("a.mp3"))}) {
        env.files.readAhead(path);
        QVERIFY2(!env.files.isReadingAhead(), qPrintable(path));
    }
    // The list meets the failure itself, as without a read ahead.
    const Result<FolderListing> missing = env.files.listFiles(TestDrive::drivePath(QStringLiteral("Missing")));
    QVERIFY(!missing);
    QCOMPARE(missing.error().number, 76);
}

void TestReadAhead::fileAddedBeforeTheWindowLoadsIsListed()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3", "Music/b.mp3"}));
    QVERIFY(fixture.storeSetting(Settings::lastDrive, QStringLiteral("c:")));
    QVERIFY(fixture.storeSetting(Settings::lastFolder, musicFolder));
    QVERIFY(fixture.storeSetting(Settings::fileType, QStringLiteral(" *.mp3")));
    fixture.env.files.readAhead(musicFolder);
    QVERIFY(readAheadFinishes(fixture.env.files));
    QVERIFY(fixture.env.drive.createFiles({"Music/new.mp3"}));
    QVERIFY(QFile::remove(fixture.env.drive.host(QStringLiteral("Music/b.mp3"))));
    QVERIFY(fixture.env.drive.createFolder(QStringLiteral("Music/Later")));

    Form1& form = fixture.start();
    QCOMPARE(form.Dir1->path(), musicFolder);
    QCOMPARE(rowsOf(*form.Dir1), (QStringList{"C:\\", "Music", "Later"}));
    QCOMPARE(fixture.entries(), (QStringList{"a.mp3", "new.mp3"}));
    form.close();
}

void TestReadAhead::programReadsTheRememberedFolderAhead()
{
    // The program as main() makes it, over the host's own drives and this run's settings: the
    // remembered folder is read ahead before the window exists, and a file added before the
    // window is built is listed all the same.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/qv-readahead-XXXXXX"));
    QVERIFY(folder.isValid());
    const QString music = folder.path() + QStringLiteral("/Music");
    QVERIFY(QDir().mkpath(music));
    for (const char* name : {"a.mp3", "b.txt"}) {
        QFile file(music + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const DriveTable drives = DriveTable::fromHost();
    const std::optional<DrivePath> remembered = drives.fromHost(music);
    if (!remembered)
        QSKIP("the temporary folder has no drive-letter path on this host");
    IniSettingsFile store(m_home + QStringLiteral("/config"));
    const RememberedSettings previous{QStringLiteral("c:"), remembered->text(), QStringLiteral(" *.mp3")};
    QVERIFY(previous.store(store));

    HostPlatform host;
    QCOMPARE(host.restored.folder, remembered->text());
    QVERIFY(host.files.isReadingAhead());
    QVERIFY(readAheadFinishes(host.files));
    QFile added(music + QStringLiteral("/c.mp3"));
    QVERIFY(added.open(QIODevice::WriteOnly));
    added.close();
    QVERIFY(QDir().mkpath(music + QStringLiteral("/Later")));
    {
        QuorVaneApp app(host);
        QCOMPARE(app.form().Dir1->path(), remembered->text());
        QCOMPARE(rowsOf(*app.form().Dir1).constLast(), QStringLiteral("Later"));
        QCOMPARE(app.form().File1->count(), 2);
        QCOMPARE(app.form().File1->entry(0), QStringLiteral("a.mp3"));
        QCOMPARE(app.form().File1->entry(1), QStringLiteral("c.mp3"));
        QVERIFY(!host.files.isReadingAhead()); // taken, or let go once the window is loaded
    }
}

// Sorted in runs on threads of their own while the folder is read, on the read ahead's thread or
// the caller's, and merged: the names come in ICU's order all the same.
void TestReadAhead::aLargeFolderComesInTheDesktopsOrder()
{
    const LocaleScope user("de_DE.UTF-8");
    TestPlatform env;
    static const char* const stems[] = {"Äpfel", "apple", "Zebra", "éclair", "track", "Track", "Straße", "strasse"};
    static const char* const extensions[] = {".mp3", ".MP3", ".flac"};
    QStringList names;
    for (int i = 0; i < 70000; ++i)
        names << QStringLiteral("Music/%1 %2 - %3%4")
                     .arg(QString::fromUtf8(stems[i % 8]))
                     .arg((i * 7919) % 70000)
                     .arg(i % 13, i % 3 + 1, 10, QLatin1Char('0'))
                     .arg(QLatin1String(extensions[i % 3]));
    QVERIFY(env.drive.createFiles(names));
    const IcuCollation icu("de_DE");
    QVERIFY(icu.ok());
    const QStringList expected = icu.sorted(env.drive.filesIn(QStringLiteral("Music")));
    QCOMPARE(expected.size(), 70000);

    env.files.readAhead(musicFolder);
    const Result<FolderListing> ahead = env.files.listFiles(musicFolder);
    QVERIFY(ahead);
    QCOMPARE(inOrder(*ahead), expected);
    const Result<FolderListing> here = env.files.listFiles(musicFolder);
    QVERIFY(here);
    QCOMPARE(inOrder(*here), expected);
}

void TestReadAhead::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

int main(int argc, char* argv[])
{
    return execProgramSuite<TestReadAhead>(argc, argv);
}

#include "tst_readahead.moc"
