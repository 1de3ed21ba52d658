// SPDX-License-Identifier: GPL-3.0-or-later

// Batches and the Rename File dialog on real volumes of the kinds users rename on: exFAT through
// its FUSE driver (no RENAME_NOREPLACE, no hard links, names that ignore letter case, a new inode
// number for each spelling), NTFS through ntfs-3g (FUSE, hard links, names that keep case) and the
// ordinary file system the tests run on, and FAT through fusefat, each a small image on a loop
// device; and a folder reached through sshfs from an sshd of the test's own (no RENAME_NOREPLACE,
// hard links through the server's extension, names that keep case).
#include "DirListBox.h"
#include "FileListBox.h"
#include "Form2.h"
#include "HostFileSystem.h"
#include "LoopVolume.h"
#include "LyingVolume.h"
#include "MainWindowFixture.h"
#include "PropertyRun.h"
#include "ResultText.h"
#include "Settings.h"
#include "SshfsVolume.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <map>
#include <memory>
#include <optional>

namespace {
const QString ordinary = QStringLiteral("ordinary");
const QString exfat = QStringLiteral("exFAT");
const QString ntfs = QStringLiteral("NTFS");
const QString fat = QStringLiteral("FAT");
const QString sshfs = QStringLiteral("sshfs");
const QString lying = QStringLiteral("lying");

// The folder's entries as the volume itself spells them, files as "name" and folders as "name/".
QStringList spelledEntries(const QString& hostFolder)
{
    QStringList entries;
    const QDir dir(hostFolder);
    // Hidden entries are included, so a leftover file with a dot in front would fail the
    // comparison too.
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        entries << info.fileName() + (info.isDir() ? QStringLiteral("/") : QString());
    // The order is by character code, capitals before small letters: P_A.MP3/ comes before a.mp3.
    // The expected lists have to be written in this order.
    entries.sort();
    return entries;
}

// The contents without their names. The test files are made holding different texts, so equal
// lists before and after a rename show that no file was lost, overwritten or doubled. Folders,
// marked by the / at the end, are passed over.
QStringList contentsIn(const TestDrive& drive, const QString& folder, const QStringList& entries)
{
    QStringList contents;
    for (const QString& entry : entries) {
        if (!entry.endsWith(QLatin1Char('/')))
            contents << QString::fromUtf8(drive.content(folder + QLatin1Char('/') + entry));
    }
    // Sorted by content, because new names can change the order in which the files are read.
    contents.sort();
    return contents;
}

// The program's transit name for `carried`, worked out here apart from the program: its check code
// is FNV-1a (32 bits) of "<attempt>~<carried>" in UTF-8.
QString transitOf(const QString& carried, int attempt)
{
    quint32 hash = 2166136261u;
    for (const char c : QByteArray::number(attempt) + '~' + carried.toUtf8()) {
        hash = (hash ^ quint8(c)) * 16777619u;
    }
    return QStringLiteral("~qv-renaming-%1-%2~").arg(attempt).arg(hash, 8, 16, QLatin1Char('0')) + carried;
}
} // namespace

// Points the test drives made from here on at the row's volume, or skips the row with the reason.
#define USE_VOLUME(volume)                                                                                             \
    do {                                                                                                               \
        const QString why = useVolume(volume);                                                                         \
        if (!why.isEmpty())                                                                                            \
            QSKIP(qPrintable(volume + QStringLiteral(" volume: ") + why));                                             \
    } while (false)

class TestVolumes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void batch_data();
    void batch();
    void renameDialogApply_data();
    void renameDialogApply();
    void batchPropertyOnExFat();
    void caseChangeCutOffBetweenItsSteps_data();
    void caseChangeCutOffBetweenItsSteps();
    void caseChangeWithEveryTransitNameTaken_data();
    void caseChangeWithEveryTransitNameTaken();
    void driverKilledMidBatch();
    void everyCrashPointOfABatch_data();
    void everyCrashPointOfABatch();
    void longNameChangesCase_data();
    void longNameChangesCase();
    void usersNamesOfTheTransitFormStay();

private:
    QString useVolume(const QString& volume);
    void addVolumeRows(const std::function<void(const QString&)>& rows);

    std::map<QString, std::unique_ptr<TestVolume>> m_volumes; // by kind
};

void TestVolumes::initTestCase()
{
    m_volumes[exfat] = std::make_unique<LoopVolume>(LoopVolume::Kind::ExFat);
    m_volumes[ntfs] = std::make_unique<LoopVolume>(LoopVolume::Kind::Ntfs);
    m_volumes[fat] = std::make_unique<LoopVolume>(LoopVolume::Kind::Fat);
    m_volumes[sshfs] = std::make_unique<SshfsVolume>();
    m_volumes[lying] = std::make_unique<LyingVolume>();
    for (const auto& [kind, volume] : m_volumes) {
        if (!volume->isMounted())
            qWarning("the %s volume is not there, its rows skip: %s", qPrintable(kind), qPrintable(volume->whyNot()));
    }
}

void TestVolumes::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
    qunsetenv("QV_TEST_DRIVE_ROOT");
}

void TestVolumes::cleanupTestCase()
{
    m_volumes.clear();
}

// Returns an empty string when the volume is ready for use, otherwise the reason why it is not.
QString TestVolumes::useVolume(const QString& volume)
{
    // Cleared first, so that an ordinary or skipped row does not run with an earlier row's mount
    // point. cleanup() alone is not enough: it returns before clearing the variable when its own
    // check fails.
    qunsetenv("QV_TEST_DRIVE_ROOT");
    if (volume == ordinary)
        return QString();
    const auto found = m_volumes.find(volume);
    const TestVolume* mounted = found == m_volumes.end() ? nullptr : found->second.get();
    // A kind that is not in the map has no volume to ask, hence the fixed text; one that failed to
    // mount gives its own reason.
    if (!mounted || !mounted->isMounted())
        return mounted ? mounted->whyNot() : QStringLiteral("not made");
    qputenv("QV_TEST_DRIVE_ROOT", QFile::encodeName(mounted->mountPoint()));
    return QString();
}

// Adds the rows for each kind whether or not it is mounted, so a missing volume shows up as
// skipped rows instead of vanishing from the results.
void TestVolumes::addVolumeRows(const std::function<void(const QString&)>& rows)
{
    for (const QString& volume : {ordinary, exfat, ntfs, fat, sshfs})
        rows(volume);
}

void TestVolumes::batch_data()
{
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QStringList>("files"); // in folder Music, each holding its own name
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("inputs"); // Text1, Text3, Text4
    QTest::addColumn<QStringList>("after");  // the folder's entries as the volume spells them
    QTest::addColumn<QString>("error");      // the report's description, empty for none
    QTest::addColumn<QString>("count");      // Label4 afterwards: untouched when the first rename fails

    const QString exists = QStringLiteral("File already exists");
    const QString badName = QStringLiteral("Bad file name or number");
    // The same outcome is expected on all volumes, also where case makes two names differ. In the
    // collision row, putting a for b turns xb.mp3 into xa.mp3, which differs from Xa.mp3 by case
    // alone: the batch reports it with the count at 1 and both files keep their names.
    addVolumeRows([&](const QString& v) {
        // The lambda returns the row's address because a plain auto return type would drop the
        // reference newRow() gives; hence the * in front of each call.
        const auto row = [&](const char* name) { return &QTest::newRow(qPrintable(v + QLatin1String(": ") + name)); };
        *row("case only, small letters") << v << QStringList{"My SONG.MP3", "Track TWO.mp3"} << QStringList{} << 4
                                         << QStringList{"", "", ""} << QStringList{"my song.mp3", "track two.mp3"}
                                         << QString() << "2";
        *row("case only, capitals") << v << QStringList{"a.mp3", "Bb.Mp3"} << QStringList{} << 3
                                    << QStringList{"", "", ""} << QStringList{"A.MP3", "BB.MP3"} << QString() << "2";
        *row("collision by case alone") << v << QStringList{"Xa.mp3", "xb.mp3"} << QStringList{} << 6
                                        << QStringList{"", "b", "a"} << QStringList{"Xa.mp3", "xb.mp3"} << exists
                                        << "1";
        *row("into a free name") << v << QStringList{"a.mp3", "b.mp3"} << QStringList{} << 1
                                 << QStringList{"new_", "", ""} << QStringList{"new_a.mp3", "new_b.mp3"} << QString()
                                 << "2";
        *row("a name with a star") << v << QStringList{"a.mp3", "b.mp3"} << QStringList{} << 1
                                   << QStringList{"*", "", ""} << QStringList{"a.mp3", "b.mp3"} << badName << "";
        *row("a name taken by a folder") << v << QStringList{"a.mp3"} << QStringList{"p_a.mp3"} << 1
                                         << QStringList{"p_", "", ""} << QStringList{"a.mp3", "p_a.mp3/"} << exists
                                         << "";
        *row("taken by a folder in another case")
            << v << QStringList{"a.mp3"} << QStringList{"P_A.MP3"} << 1 << QStringList{"p_", "", ""}
            << QStringList{"P_A.MP3/", "a.mp3"} << exists << "";
    });
}

void TestVolumes::batch()
{
    QFETCH(QString, volume);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(int, option);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, after);
    QFETCH(QString, error);
    QFETCH(QString, count);
    // Stands in the slot itself, not in a helper, because QSKIP returns only from the function it
    // is written in.
    USE_VOLUME(volume);

    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.isValid());
    // Shows that the drive really lies on the row's volume: an exFAT row that ended up on an
    // ordinary folder with case-sensitive names would fail here.
    QCOMPARE(fixture.env.drive.ignoresCase(), volume == exfat || volume == fat);
    // The folders are made before the program starts there, so the name is already taken when the
    // batch comes to it.
    for (const QString& folder : folders)
        QVERIFY(fixture.env.drive.createFolder(QStringLiteral("Music/") + folder));
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3"), files));
    Form1& form = fixture.form();
    const QString hostFolder = fixture.env.drive.host(QStringLiteral("Music"));
    // Read through the old names now and through the names in after once the batch is over.
    const QStringList contentsBefore =
        contentsIn(fixture.env.drive, QStringLiteral("Music"), spelledEntries(hostFolder));

    QVERIFY(fixture.runBatch(Method(option), {inputs.at(0), inputs.at(1), inputs.at(2)}, !error.isEmpty()));
    if (error.isEmpty()) {
        QCOMPARE(fixture.env.messages.shown().size(), 0);
    } else {
        QCOMPARE(fixture.env.messages.shown().size(), 1);
        QCOMPARE(fixture.env.messages.shown().first().prompt, MainWindowFixture::batchReport(error));
    }
    QCOMPARE(spelledEntries(hostFolder), after);
    QCOMPARE(contentsIn(fixture.env.drive, QStringLiteral("Music"), after), contentsBefore);
    QCOMPARE(form.Label4->text(), count);
    if (error.isEmpty()) {
        QStringList listed = fixture.entries();
        listed.sort();
        // This list hides the row's column of the same name. The folders are taken out because the
        // program's list shows files only, while after has both.
        QStringList files = after;
        files.erase(std::remove_if(files.begin(), files.end(), [](const QString& e) { return e.endsWith('/'); }),
                    files.end());
        QCOMPARE(listed, files);
    }
    form.close();
}

void TestVolumes::renameDialogApply_data()
{
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    // True only where the message box about a taken name is expected. The name with a star is
    // refused without any box, so its row has false although nothing is renamed.
    QTest::addColumn<bool>("existsBox");

    addVolumeRows([&](const QString& v) {
        const auto row = [&](const char* name) { return &QTest::newRow(qPrintable(v + QLatin1String(": ") + name)); };
        *row("case only") << v << "SONG.MP3" << QStringList{"Other.mp3", "SONG.MP3"} << false;
        *row("free name") << v << "tune.mp3" << QStringList{"Other.mp3", "tune.mp3"} << false;
        *row("collision by case alone") << v << "other.MP3" << QStringList{"Other.mp3", "song.mp3"} << true;
        *row("a name with a star") << v << "so*ng.mp3" << QStringList{"Other.mp3", "song.mp3"} << false;
    });
}

void TestVolumes::renameDialogApply()
{
    QFETCH(QString, volume);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(bool, existsBox);
    USE_VOLUME(volume);

    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3"), {"song.mp3", "Other.mp3"}));
    Form1& form = fixture.form();
    const QString hostFolder = fixture.env.drive.host(QStringLiteral("Music"));
    Form2* opened = fixture.openRenameDialog(QStringLiteral("song.mp3"));
    QVERIFY(opened);
    Form2& dialog = *opened;
    dialog.Text1->setText(typed);
    // The answer has to be ready before the click, since the box opens and is answered while the
    // click is still being handled. pending() at 0 shows afterwards that it was used.
    if (existsBox)
        fixture.env.messages.expect(MessageBox::Ok);
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);

    // Worked out from the row, with case counting: other.MP3 is not in the list Other.mp3,
    // song.mp3, so that row expects no rename and a dialog that stays open.
    const bool renamed = after.contains(typed);
    QCOMPARE(fixture.env.messages.pending(), 0);
    QCOMPARE(fixture.env.messages.shown().size(), existsBox ? 1 : 0);
    if (existsBox)
        QCOMPARE(fixture.env.messages.shown().first().prompt, QStringLiteral("Filename already exists"));
    QCOMPARE(spelledEntries(hostFolder), after);
    // The contents are the paths the files were made with, so Music/song.mp3 is still right after
    // the file has become SONG.MP3 or tune.mp3.
    QCOMPARE(contentsIn(fixture.env.drive, QStringLiteral("Music"), after),
             (QStringList{"Music/Other.mp3", "Music/song.mp3"}));
    QCOMPARE(form.form2Exists(), !renamed); // a done rename closes the dialog
    if (renamed)
        QVERIFY(fixture.entries().contains(typed));
    form.close();
}

void TestVolumes::batchPropertyOnExFat()
{
    USE_VOLUME(exfat);
    // The mount point is handed over as an argument. at() finds the volume, because the line above
    // has skipped the test if it is not in the map.
    const PropertyRun run =
        PropertyRun::of(QStringLiteral(QV_BATCHPROPERTY_PATH), m_volumes.at(exfat)->mountPoint(), 25);
    if (!run.passed)
        qWarning("%s", qPrintable(run.said)); // in full: a check's message is cut short
    QVERIFY(run.passed);
    qInfo("%s", qPrintable(run.said));
}

void TestVolumes::caseChangeCutOffBetweenItsSteps_data()
{
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("stop"); // how the child is stopped once the first step is done
    QTest::addColumn<QStringList>("rename");
    QTest::addColumn<int>("reported"); // by the child; -1 when it is killed

    // On these two volumes both spellings are one and the same name, so a change of case goes by
    // way of a transit name, in two steps that can be cut apart.
    for (const QString& v : {exfat, fat}) {
        const auto row = [&](const char* name) { return &QTest::newRow(qPrintable(v + QLatin1String(": ") + name)); };
        *row("batch killed") << v << "kill" << QStringList{"batch", "Music", "SONG1.MP3", "song1.mp3"} << -1;
        *row("single rename killed") << v << "kill"
                                     << QStringList{"single", "C:\\Music\\SONG1.MP3", "C:\\Music\\song1.mp3"} << -1;
        // The second step fails and so does the way back: the file is under the transit name,
        // which is no "File not found".
        *row("second step and way back fail")
            << v << "enoent" << QStringList{"batch", "Music", "SONG1.MP3", "song1.mp3"} << 75;
    }
}

void TestVolumes::caseChangeCutOffBetweenItsSteps()
{
    QFETCH(QString, volume);
    QFETCH(QString, stop);
    QFETCH(QStringList, rename);
    QFETCH(int, reported);
    USE_VOLUME(volume);

    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/SONG1.MP3", "Music/other.mp3"}));
    const QString hostFolder = fixture.env.drive.host(QStringLiteral("Music"));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_RENAME_STOP));
    environment.insert(QStringLiteral("QV_STOP"), stop);
    // A sanitizer build wants its runtime first; the preloaded shim comes before it and is harmless.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(QV_RENAME_CHILD), QStringList{fixture.env.drive.hostRoot()} + rename);
    QVERIFY(child.waitForFinished(60'000));
    if (reported < 0) {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    } else {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), QString::number(reported));
    }
    // Stopped between the steps: the file is under neither of its names.
    const QStringList between = spelledEntries(hostFolder);
    QCOMPARE(between.size(), 2);
    QVERIFY2(!between.contains("SONG1.MP3") && !between.contains("song1.mp3"), qPrintable(between.join(", ")));

    // The next start on that folder finishes the change.
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3")));
    QCOMPARE(fixture.entries(), (QStringList{"other.mp3", "song1.mp3"}));
    QCOMPARE(spelledEntries(hostFolder), (QStringList{"other.mp3", "song1.mp3"}));
    QCOMPARE(fixture.env.drive.content("Music/song1.mp3"), QByteArray("Music/SONG1.MP3"));
    fixture.form().close();
}

void TestVolumes::caseChangeWithEveryTransitNameTaken_data()
{
    QTest::addColumn<QString>("volume");
    for (const QString& v : {exfat, fat})
        QTest::newRow(qPrintable(v)) << v;
}

void TestVolumes::caseChangeWithEveryTransitNameTaken()
{
    QFETCH(QString, volume);
    USE_VOLUME(volume);
    TestDrive drive;
    QVERIFY(drive.createFiles({"Music/SONG.MP3"}));
    for (int attempt = 0; attempt < 16; ++attempt)
        QVERIFY(drive.createFile(QStringLiteral("Music/") + transitOf(QStringLiteral("song.mp3"), attempt),
                                 "another file"));
    const QStringList before = spelledEntries(drive.host(QStringLiteral("Music")));
    HostFileSystem fs(drive.drives());

    // Not "File already exists": the user asked for no name that is taken.
    QCOMPARE(errorNumberOf(fs.rename("C:\\Music\\SONG.MP3", "C:\\Music\\song.mp3")), 75);
    QCOMPARE(spelledEntries(drive.host(QStringLiteral("Music"))), before);
    // Their name is held by SONG.MP3 in another case: a reading leaves them as they are.
    const Result<FolderListing> listed = fs.listFiles("C:\\Music");
    QVERIFY(listed);
    QCOMPARE(listed->names.size(), 17);
    QCOMPARE(spelledEntries(drive.host(QStringLiteral("Music"))), before);
}

void TestVolumes::driverKilledMidBatch()
{
    // A volume of its own: the others stay usable for the rows after this one.
    LoopVolume volume(LoopVolume::Kind::ExFat);
    if (!volume.isMounted())
        QSKIP(qPrintable(QStringLiteral("exFAT volume: ") + volume.whyNot()));
    // Set by hand, because USE_VOLUME knows only the volumes in the map.
    qputenv("QV_TEST_DRIVE_ROOT", QFile::encodeName(volume.mountPoint()));
    {
        // The fixture lives in an inner block, so its drive and windows are gone before the volume
        // beneath them is destroyed.
        MainWindowFixture fixture;
        QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3", "c.mp3"}));
        bool killed = false; // checked once the batch is over
        // The hook kills the driver when the count of hand-offs stands at 2, in the middle of a
        // batch of three files. One file has been counted by then, so Label4 must stay at 1.
        fixture.env.program.afterHandOff = [&] {
            if (fixture.env.program.handOffs == 2)
                killed = volume.killDriver();
        };
        QVERIFY(fixture.runBatch(Method::Upper, {}, true));
        // Without this check, a kill that failed or a hook that never got to 2 could be mistaken
        // for a fault in the report.
        QVERIFY(killed);
        // The folder cannot be read without its driver, so the report and the counter are what is
        // left to check.
        QVERIFY(fixture.reportedOnly(QStringLiteral("Device unavailable")));
        QCOMPARE(fixture.form().Label4->text(), QStringLiteral("1"));
        fixture.form().close();
    }
    // Cleared while the volume still exists. When a check above fails the slot returns early, and
    // cleanup() does it instead.
    qunsetenv("QV_TEST_DRIVE_ROOT");
}

// A small batch on each way of renaming, stopped right after its k-th call that changes a name,
// for every k until the batch ends by itself (a kill, as a crash or a pulled plug would); then a
// read of the folder as a start makes it. Each file must be there once, under its old or its new
// name, with its content, and nothing else: no transit name, no claim, no transit folder.
void TestVolumes::everyCrashPointOfABatch_data()
{
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("modes");       // the lying volume's
    QTest::addColumn<QStringList>("renames"); // old and new name, one pair after the other

    const QStringList prefix{"a.mp3", "p_a.mp3", "b.mp3", "p_b.mp3"};
    const QStringList caseChange{"A.MP3", "a.mp3", "Bb.mp3", "BB.MP3"};
    const QString longName = QString(246, QLatin1Char('x')) + QStringLiteral(".MP3");
    QTest::newRow("ordinary: atomic") << ordinary << QString() << prefix;
    QTest::newRow("ordinary: case change") << ordinary << QString() << caseChange;
    QTest::newRow("exFAT: claimed") << exfat << QString() << prefix;
    QTest::newRow("exFAT: case change in two steps") << exfat << QString() << caseChange;
    QTest::newRow("exFAT: case change of a long name")
        << exfat << QString() << QStringList{longName, longName.toLower()};
    QTest::newRow("FAT: case change in two steps") << fat << QString() << caseChange;
    QTest::newRow("NTFS: linked") << ntfs << QString() << prefix;
    QTest::newRow("NTFS: case change, linked") << ntfs << QString() << caseChange;
    QTest::newRow("lying: linked") << lying << QString() << prefix;
    QTest::newRow("lying: claimed") << lying << "no-links" << prefix;
    QTest::newRow("lying: case change in two steps") << lying << "case-insensitive,no-links" << caseChange;
    QTest::newRow("lying: linked, one inode number") << lying << "same-inode" << caseChange;
}

void TestVolumes::everyCrashPointOfABatch()
{
    QFETCH(QString, volume);
    QFETCH(QString, modes);
    QFETCH(QStringList, renames);
    USE_VOLUME(volume);

    int ended = 0; // the k at which the batch ended by itself
    for (int k = 1; ended == 0 && k < 40; ++k) {
        TestDrive drive;
        QStringList made;
        for (qsizetype i = 0; i < renames.size(); i += 2)
            made << QStringLiteral("Music/") + renames.at(i);
        QVERIFY(drive.createFiles(made));
        const QString folder = drive.host(QStringLiteral("Music"));
        {
            std::optional<LyingVolume::Lies> lies;
            if (volume == lying) {
                lies.emplace(static_cast<LyingVolume&>(*m_volumes.at(lying)), modes);
                QVERIFY(lies->taken());
            }
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_RENAME_STOP));
            environment.insert(QStringLiteral("QV_STOP"), QStringLiteral("after:%1").arg(k));
            environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                                                   QStringLiteral(":verify_asan_link_order=0"));
            child.setProcessEnvironment(environment);
            child.start(QStringLiteral(QV_RENAME_CHILD),
                        QStringList{drive.hostRoot(), QStringLiteral("batch"), QStringLiteral("Music")} + renames);
            QVERIFY(child.waitForFinished(60'000));
            if (child.exitStatus() == QProcess::NormalExit) {
                QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), QStringLiteral("0"));
                ended = k;
            }
        }
        // The start on the folder: the folder list reads it, then the file list.
        HostFileSystem files(drive.drives());
        QVERIFY(files.listFolders(QStringLiteral("C:\\Music")));
        QVERIFY(files.listFiles(QStringLiteral("C:\\Music")));

        QStringList left = spelledEntries(folder);
        QStringList expected;
        for (qsizetype i = 0; i < renames.size(); i += 2) {
            const QString& oldName = renames.at(i);
            const QString& newName = renames.at(i + 1);
            const bool asOld = left.contains(oldName);
            const QString name = asOld ? oldName : newName;
            if (ended && !asOld)
                QCOMPARE(drive.content(QStringLiteral("Music/") + newName),
                         (QStringLiteral("Music/") + oldName).toUtf8());
            QVERIFY2(
                left.removeOne(name),
                qPrintable(
                    QStringLiteral("k = %1: %2 is under neither %3 nor %4").arg(k).arg(oldName, oldName, newName)));
            QCOMPARE(drive.content(QStringLiteral("Music/") + name), (QStringLiteral("Music/") + oldName).toUtf8());
        }
        QVERIFY2(left.isEmpty(),
                 qPrintable(QStringLiteral("k = %1 left %2").arg(k).arg(left.join(QStringLiteral(", ")))));
        if (ended) {
            QStringList renamed;
            for (qsizetype i = 1; i < renames.size(); i += 2)
                renamed << renames.at(i);
            renamed.sort();
            QCOMPARE(spelledEntries(folder), renamed);
        }
    }
    QVERIFY2(ended > 1, "the batch never ended by itself");
    qInfo("%d crash points", ended - 1);
}

// A name of 250 characters has no room for a transit name beside it: the change of case goes
// through a transit folder, under the name the file is to take.
void TestVolumes::longNameChangesCase_data()
{
    QTest::addColumn<QString>("volume");
    for (const QString& v : {ordinary, exfat, fat, ntfs})
        QTest::newRow(qPrintable(v)) << v;
}

void TestVolumes::longNameChangesCase()
{
    QFETCH(QString, volume);
    USE_VOLUME(volume);
    const QString upper = QString(246, QLatin1Char('X')) + QStringLiteral(".MP3");
    const QString lower = upper.toLower();
    TestDrive drive;
    QVERIFY(drive.createFiles({QStringLiteral("Music/") + upper, QStringLiteral("Music/other.mp3")}));
    HostFileSystem fs(drive.drives());
    const std::unique_ptr<RenameBatch> batch = fs.beginBatch(QStringLiteral("C:\\Music"), {});
    QCOMPARE(batch->rename(upper, lower), Result<>());
    QCOMPARE(batch->finish(), Result<>());
    QCOMPARE(spelledEntries(drive.host(QStringLiteral("Music"))), (QStringList{"other.mp3", lower}));
    QCOMPARE(drive.content(QStringLiteral("Music/") + lower), (QStringLiteral("Music/") + upper).toUtf8());
    // And back, through the dialog's way.
    QCOMPARE(fs.rename(QStringLiteral("C:\\Music\\") + lower, QStringLiteral("C:\\Music\\") + upper), Result<>());
    QCOMPARE(spelledEntries(drive.host(QStringLiteral("Music"))), (QStringList{upper, "other.mp3"}));
}

void TestVolumes::usersNamesOfTheTransitFormStay()
{
    // Names a user gave that look like the program's transit names: the old form without a code,
    // one put in capitals, one whose code is another name's, and a link under a name of the exact
    // form. Neither the start on their folder nor a browse to it and back renames any of them.
    MainWindowFixture fixture;
    const QStringList names{"~qv-renaming-0~Budget.mp3", "~QV-RENAMING-0-5DE6682E~SONG.MP3",
                            "~qv-renaming-0-5de6682e~song.mp3", "a.mp3"};
    for (const QString& name : names)
        QVERIFY(fixture.env.drive.createFile(QStringLiteral("Music/") + name, name.toUtf8()));
    const QString link = QStringLiteral("~qv-renaming-0-17eb766f~link.mp3");
    QVERIFY(QFile::link(fixture.env.drive.host(QStringLiteral("Music/a.mp3")),
                        fixture.env.drive.host(QStringLiteral("Music/") + link)));
    QStringList all = names;
    all << link;
    all.sort();
    QVERIFY(fixture.storeSetting(Settings::lastDrive, QStringLiteral("c:")));
    QVERIFY(fixture.storeSetting(Settings::lastFolder, TestDrive::drivePath(QStringLiteral("Music"))));
    QVERIFY(fixture.storeSetting(Settings::fileType, QStringLiteral(" *.mp3")));
    fixture.env.files.readAhead(TestDrive::drivePath(QStringLiteral("Music")));

    Form1& form = fixture.start();
    QCOMPARE(form.Dir1->path(), TestDrive::drivePath(QStringLiteral("Music")));
    QCOMPARE(fixture.env.drive.filesIn(QStringLiteral("Music")), all);
    QStringList listed = fixture.entries();
    listed.sort();
    QCOMPARE(listed, all);
    QCOMPARE(form.Dir1->setPath(TestDrive::drivePath(QString())), Result<>());
    QCOMPARE(form.Dir1->setPath(TestDrive::drivePath(QStringLiteral("Music"))), Result<>());
    QCOMPARE(fixture.env.drive.filesIn(QStringLiteral("Music")), all);
    for (const QString& name : names)
        QCOMPARE(fixture.env.drive.content(QStringLiteral("Music/") + name), name.toUtf8());
    form.close();
}

QTEST_MAIN(TestVolumes)
#include "tst_volumes.moc"
