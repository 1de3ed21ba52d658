// SPDX-License-Identifier: GPL-3.0-or-later

#include "DriveTable.h"
#include "HostDrives.h"
#include "TestDrive.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The host path or the error number of a mapping, for comparing both in one go.
QString described(const Result<QByteArray>& result)
{
    // An error turns into text such as "error 68", so one string column can expect either a path
    // or an error.
    if (!result)
        return QStringLiteral("error %1").arg(result.error().number);
    return QFile::decodeName(*result);
}

// The text for no path has no drive letter and colon in front, so it cannot be mistaken for a real
// result.
QString textOf(const std::optional<DrivePath>& path)
{
    return path ? path->text() : QStringLiteral("(none)");
}

// "d: [Stick]=/media/ann/Stick", with " (not mounted)" and " (gone)" where they hold.
QStringList described(const std::vector<Drive>& drives)
{
    QStringList texts;
    for (const Drive& drive : drives)
        texts << DriveTable::driveText(drive) + QLatin1Char('=') + drive.hostRoot +
                     (drive.mounted ? QString() : QStringLiteral(" (not mounted)")) +
                     (drive.gone ? QStringLiteral(" (gone)") : QString());
    return texts;
}

// The drive that followVolumes() is handed first in these tests: rooted at the host's root,
// without a label and mounted.
Drive driveC()
{
    return Drive{QLatin1Char('C'), QStringLiteral("/"), QString(), true};
}

// Builds a drive as a table would already list it. The arguments follow the order of Drive's
// fields; the empty text before the gone flag leaves the field between mounted and gone unset.
Drive listedDrive(char letter, const char* root, const char* label = "", bool mounted = true, bool gone = false)
{
    return Drive{QLatin1Char(letter), QString::fromUtf8(root), QString::fromUtf8(label), mounted, QString(), gone};
}

// Builds a volume as the host would report it, with the remaining fields left at their defaults.
HostVolume volumeAt(const char* root, const char* label = "", bool mounted = true)
{
    return HostVolume{QString::fromUtf8(root), QString::fromUtf8(label), mounted};
}

// A file under a name given as host bytes, which QFile could not spell, nor QTemporaryDir remove.
class RawFile {
public:
    // Joins the encoded folder and the raw name as bytes, so the name reaches the system without a
    // detour through QString, which would change invalid UTF-8.
    RawFile(const QString& folder, const QByteArray& name)
        : m_path(QFile::encodeName(folder) + '/' + name)
    {
        // O_EXCL makes the call fail if the name exists, so the destructor removes only a file
        // that this object made.
        const int fd = ::open(m_path.constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        // Zero is a valid descriptor, so only a negative one means failure.
        m_created = fd >= 0;
        if (m_created)
            ::close(fd);
    }
    // Has to run while the folder still exists. A RawFile is therefore declared after the object
    // that owns the folder, since locals are destroyed in reverse order.
    ~RawFile()
    {
        if (m_created)
            ::unlink(m_path.constData());
    }
    // A copy would unlink the same path a second time.
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    bool created() const { return m_created; }

private:
    QByteArray m_path;
    bool m_created = false;
};
} // namespace

// Checks the way between drive paths and host paths, and the list of drives that this mapping
// rests on. The mapping tests work on temporary folders, so their expected paths are put together
// at run time from the folder's root. The list tests mostly hand in volumes, fstab text or a mount
// table of their own and compare the drives as texts, which makes a failure readable. Only the
// test of the host table looks at the machine it runs on.
class TestDriveTable : public QObject {
    Q_OBJECT

private slots:
    void findAndDriveText();
    void toHost_data();
    void toHost();
    void toHostRefusesBrokenParts_data();
    void toHostRefusesBrokenParts();
    void readinessIsCheckedNow();
    void notReadyDrives_data();
    void notReadyDrives();
    void fromHost_data();
    void fromHost();
    void fromHostTakesTheClosestRoot();
    void listedNamesRoundTrip();
    void namesThePathFormCannotCarry_data();
    void namesThePathFormCannotCarry();
    void userVolumeRoots_data();
    void userVolumeRoots();
    void noautoEntriesOfFstab();
    void volumesGetLettersInOrder();
    void hostTableStartsWithTheRoot();
    void lettersStayPut_data();
    void lettersStayPut();
    void tableTellsItsChanges();
    void volumesOfTheMountTable();
    void labelOfTheUdevLink_data();
    void labelOfTheUdevLink();
};

void TestDriveTable::findAndDriveText()
{
    // Drive E is given with a lower-case letter on purpose: the table has to raise it, or the
    // look-up by E and the comparison of the letter below would fail.
    const DriveTable table(
        {Drive{QLatin1Char('C'), "/", QString(), true}, Drive{QLatin1Char('e'), "/media/usb", "My Stick", true}});
    QVERIFY(table.find(QLatin1Char('c')));
    QCOMPARE(table.find(QLatin1Char('C'))->hostRoot, QStringLiteral("/"));
    // The pointer leads into the table's own list, so it is valid only while the table lives and
    // its list stays unchanged.
    const Drive* e = table.find(QLatin1Char('E'));
    QVERIFY(e);
    QCOMPARE(e->letter, QLatin1Char('E'));
    // A letter that is not listed gives null, so a caller has to check before it dereferences.
    QCOMPARE(table.find(QLatin1Char('d')), nullptr);
    QCOMPARE(DriveTable::driveText(*table.find(QLatin1Char('C'))), QStringLiteral("c:"));
    QCOMPARE(DriveTable::driveText(*e), QStringLiteral("e: [My Stick]"));
}

void TestDriveTable::toHost_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // relative to drive C's root, or "error N"

    // The empty text means the drive's host root itself, with no separator added.
    QTest::newRow("root") << "C:\\"
                          << "";
    QTest::newRow("lower-case letter") << "c:\\Music\\a.mp3"
                                       << "/Music/a.mp3";
    QTest::newRow("doubled separator at root") << "C:\\\\a.mp3"
                                               << "/a.mp3";
    QTest::newRow("slashes") << "C:/Music//a.mp3"
                             << "/Music/a.mp3";
    QTest::newRow("dot dot") << "C:\\Music\\..\\b"
                             << "/b";
    // Parsing drops each ".." at the root, so the result is the folder etc inside the drive and
    // not the host's own /etc.
    QTest::newRow("dot dot never above the root") << "C:\\..\\..\\etc"
                                                  << "/etc";
    QTest::newRow("non-ASCII") << QString::fromUtf8("C:\\Été\\ß") << QString::fromUtf8("/Été/ß");
    // Error 68 comes back when the path is well formed but its drive is not ready or not listed;
    // error 52 when the text or one of its names cannot be mapped.
    QTest::newRow("drive not ready") << "D:\\a.mp3"
                                     << "error 68";
    QTest::newRow("unknown drive") << "E:\\a.mp3"
                                   << "error 68";
    QTest::newRow("drive text") << "c:"
                                << "error 52";
    QTest::newRow("drive text with label") << "c: [label]"
                                           << "error 52";
    QTest::newRow("empty") << ""
                           << "error 52";
    QTest::newRow("host path") << "/etc/passwd"
                               << "error 52";
    // System calls read a path up to the first NUL, so this name would be cut to "a" and reach
    // another file.
    QTest::newRow("NUL in a name") << QStringLiteral("C:\\a") + QChar(0) + QStringLiteral("b") << "error 52";
}

void TestDriveTable::toHost()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

    TestDrive drive;
    QVERIFY(drive.isValid());
    // Only expected paths get the root in front; an expected error is compared as it stands. The
    // temporary root differs from run to run, so the table cannot hold it.
    if (!expected.startsWith(QLatin1String("error")))
        expected = drive.hostRoot() + expected;
    QCOMPARE(described(drive.drives().toHost(path)), expected);
}

void TestDriveTable::toHostRefusesBrokenParts_data()
{
    QTest::addColumn<QStringList>("parts");

    // Parsing resolves ".." before a path exists, so a part with this value can only come from
    // code that fills the parts itself.
    QTest::newRow("dot dot") << QStringList{".."};
    QTest::newRow("dot") << QStringList{"a", "."};
    QTest::newRow("empty") << QStringList{"a", ""};
    QTest::newRow("slash") << QStringList{"a/b"};
    // A single part that holds separators would climb out once it is joined to the root, though it
    // is not equal to "..". Comparing whole parts with ".." is therefore not enough.
    QTest::newRow("slash climbing") << QStringList{"../../etc"};
    QTest::newRow("backslash") << QStringList{"a\\b"};
    QTest::newRow("NUL") << QStringList{QStringLiteral("a") + QChar(0)};
}

// A DrivePath put together by hand can hold what parsing never gives; mapping it must not let it
// leave the drive.
void TestDriveTable::toHostRefusesBrokenParts()
{
    QFETCH(QStringList, parts);

    TestDrive drive;
    // Hands over a DrivePath and not a text, so the parser has no chance to clean the parts first.
    QCOMPARE(described(drive.drives().toHost(DrivePath{QLatin1Char('C'), parts})), QStringLiteral("error 52"));
}

void TestDriveTable::readinessIsCheckedNow()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Only the name is made here. The folder does not exist until the mkdir below, and the table
    // is built before that.
    const QString root = temp.filePath(QStringLiteral("stick"));
    const DriveTable table({Drive{QLatin1Char('E'), root, QString(), true}});
    // One table and one drive serve for the whole test. The answers change only because the folder
    // comes and goes, so a result remembered from an earlier call would fail.
    const Drive& drive = *table.find(QLatin1Char('E'));

    QVERIFY(!table.isReady(drive));
    QCOMPARE(described(table.toHost(QStringLiteral("E:\\a"))), QStringLiteral("error 68"));
    QVERIFY(QDir().mkdir(root));
    QVERIFY(table.isReady(drive));
    // The mapping succeeds although no file named a exists: the drive's root has to be there, the
    // target does not.
    QCOMPARE(described(table.toHost(QStringLiteral("E:\\a"))), root + QStringLiteral("/a"));
    QVERIFY(QDir().rmdir(root));
    QVERIFY(!table.isReady(drive));
}

void TestDriveTable::notReadyDrives_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("not mounted") << "not mounted";
    QTest::newRow("root is a file") << "file";
    // Needs no branch in the test: the root is only a name that nothing creates.
    QTest::newRow("root missing") << "missing";
    QTest::newRow("root relative") << "relative";
    QTest::newRow("root unreadable") << "unreadable";
}

void TestDriveTable::notReadyDrives()
{
    QFETCH(QString, kind);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QString root = temp.filePath(QStringLiteral("root"));
    bool mounted = true;
    if (kind == QLatin1String("not mounted")) {
        QVERIFY(QDir().mkdir(root));
        // The folder exists and can be read, so the flag alone has to make the drive not ready.
        mounted = false;
    } else if (kind == QLatin1String("file")) {
        QFile file(root);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("relative")) {
        // The current folder exists, so only the relative form of the root can be the reason to
        // refuse it.
        root = QStringLiteral(".");
    } else if (kind == QLatin1String("unreadable")) {
        // Permission bits do not stop the superuser from reading, so the drive would be ready and
        // the test would fail for no fault of the table.
        if (::geteuid() == 0)
            QSKIP("the superuser reads any folder");
        QVERIFY(QDir().mkdir(root));
        QVERIFY(QFile::setPermissions(root, QFileDevice::WriteOwner));
    }
    // Drive C has a usable root and serves as the counter-check: one bad drive must not make the
    // others unready.
    const DriveTable table(
        {Drive{QLatin1Char('C'), temp.path(), QString(), true}, Drive{QLatin1Char('E'), root, QString(), mounted}});

    QVERIFY(!table.isReady(*table.find(QLatin1Char('E'))));
    // Even the root of the drive is refused, so a caller cannot open a drive that is not ready by
    // asking for no more than E:\.
    QCOMPARE(described(table.toHost(QStringLiteral("E:\\"))), QStringLiteral("error 68"));
    QCOMPARE(described(table.toHost(QStringLiteral("e:\\a.mp3"))), QStringLiteral("error 68"));
    QVERIFY(table.isReady(*table.find(QLatin1Char('C'))));
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestDriveTable::fromHost_data()
{
    QTest::addColumn<QString>("host"); // "~" stands for drive C's root
    QTest::addColumn<QString>("expected");

    QTest::newRow("root") << "~"
                          << "C:\\";
    QTest::newRow("root with separator") << "~/"
                                         << "C:\\";
    // Read the rows with the root put in: if drive C lies at /tmp/x, "~/Music" becomes
    // /tmp/x/Music and maps to C:\Music.
    QTest::newRow("folder") << "~/Music"
                            << "C:\\Music";
    QTest::newRow("trailing separator") << "~/Music/"
                                        << "C:\\Music";
    QTest::newRow("doubled separators") << "~//Music//a.mp3"
                                        << "C:\\Music\\a.mp3";
    QTest::newRow("dot") << "~/./Music"
                         << "C:\\Music";
    QTest::newRow("non-ASCII") << QString::fromUtf8("~/Été") << QString::fromUtf8("C:\\Été");
    // With the root /tmp/x this is /tmp/xx/Music. It begins with the same characters but lies
    // beside the root, so the comparison has to end at a separator.
    QTest::newRow("sibling with the root as prefix") << "~x/Music"
                                                     << "(none)";
    QTest::newRow("above the root") << "/"
                                    << "(none)";
    // The path is refused, not resolved, although it names the root by its text. On the drive side
    // ".." is resolved, but here only "." is dropped.
    QTest::newRow("dot dot") << "~/Music/.."
                             << "(none)";
    QTest::newRow("relative") << "Music"
                              << "(none)";
    QTest::newRow("empty") << ""
                           << "(none)";
    // A host name may contain a backslash, but in a drive path it would split the name into a and
    // b.
    QTest::newRow("backslash in a name") << "~/a\\b"
                                         << "(none)";
    // The byte 0xff does not occur in UTF-8, so the decoded name would not lead back to the same
    // bytes.
    QTest::newRow("undecodable bytes") << "~/" + QFile::decodeName("\xff.mp3") << "(none)";
    // Half of a surrogate pair has no UTF-8 form, so no host name can be made from it.
    QTest::newRow("lone surrogate") << "~/a" + QString(QChar(0xD800)) << "(none)";
}

void TestDriveTable::fromHost()
{
    QFETCH(QString, host);
    QFETCH(QString, expected);

    TestDrive drive;
    // Replaces the first character only.
    if (host.startsWith(QLatin1Char('~')))
        host.replace(0, 1, drive.hostRoot());
    QCOMPARE(textOf(drive.drives().fromHost(host)), expected);
}

void TestDriveTable::fromHostTakesTheClosestRoot()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString root = temp.path();
    // The deeper drive comes first and last, so neither the first nor the last match wins by place.
    const DriveTable table({Drive{QLatin1Char('E'), root + "/mnt/usb", QString(), true},
                            Drive{QLatin1Char('C'), root + "/", QString(), true},
                            Drive{QLatin1Char('D'), root + "/mnt/cd", "CD", false},
                            Drive{QLatin1Char('F'), root + "/mnt/usb/inner", QString(), true}});

    // The path lies below the roots of both C and E, and the longer root wins.
    QCOMPARE(textOf(table.fromHost(root + "/mnt/usb/a.mp3")), QStringLiteral("E:\\a.mp3"));
    QCOMPARE(textOf(table.fromHost(root + "/mnt/usb")), QStringLiteral("E:\\"));
    // Three roots hold this path: those of C, E and F. F is the deepest, so only x is left for the
    // drive path.
    QCOMPARE(textOf(table.fromHost(root + "/mnt/usb/inner/x")), QStringLiteral("F:\\x"));
    // The name usbx merely starts like usb, so E does not match and C takes the path.
    QCOMPARE(textOf(table.fromHost(root + "/mnt/usbx")), QStringLiteral("C:\\mnt\\usbx"));
    QCOMPARE(textOf(table.fromHost(root + "/mnt")), QStringLiteral("C:\\mnt"));
    // Below an unmounted volume's mount point is the drive that holds the mount point.
    QCOMPARE(textOf(table.fromHost(root + "/mnt/cd/x")), QStringLiteral("C:\\mnt\\cd\\x"));
}

// What a listing reads from the host maps to a drive path and back to the very same bytes.
void TestDriveTable::listedNamesRoundTrip()
{
    TestDrive drive;
    QVERIFY(drive.isValid());
    // The names cover a blank, upper case, characters of two to four bytes in UTF-8, a hidden
    // file, and a name that begins with two dots but is no step upwards.
    QVERIFY(drive.createFiles({"a.mp3", "Music/Track 01.MP3", QString::fromUtf8("Été/ß.wav"), ".hidden", "Music/..a",
                               QString::fromUtf8("日本/😀.txt")}));

    const QString hostRoot = drive.hostRoot();
    int checked = 0;
    // Hidden has to be asked for, or .hidden would be passed over and the count below would be
    // five.
    QDirIterator it(hostRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The comparison is made on bytes, because two names that look alike can differ in their
        // encoding.
        const QByteArray host = QFile::encodeName(it.next());
        const std::optional<DrivePath> path = drive.drives().fromHost(QFile::decodeName(host));
        QVERIFY2(path, host.constData());
        const Result<QByteArray> back = drive.drives().toHost(path->text());
        QVERIFY2(back, host.constData());
        QCOMPARE(*back, host);
        ++checked;
    }
    // Shows that the loop saw every file made above; an iterator that found nothing would
    // otherwise pass.
    QCOMPARE(checked, 6);
    // The loop proves only that the way there and back agrees. This line pins the form in between
    // to a known text.
    QCOMPARE(textOf(drive.drives().fromHost(drive.host("Music/Track 01.MP3"))),
             QStringLiteral("C:\\Music\\Track 01.MP3"));
}

void TestDriveTable::namesThePathFormCannotCarry_data()
{
    QTest::addColumn<QByteArray>("name");

    // Valid on the host, but the drive path would read it as the folder a with the file b.mp3.
    QTest::newRow("backslash") << QByteArray("a\\b.mp3");
    QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe.mp3");
    // The byte 0xc3 opens a sequence of two bytes, and the second one is missing.
    QTest::newRow("truncated UTF-8") << QByteArray("caf\xc3");
    // An overlong sequence of two bytes for the slash, which strict UTF-8 forbids. A lenient
    // decoder would put a separator into the name.
    QTest::newRow("overlong UTF-8") << QByteArray("\xc0\xaf.mp3");
    // The three bytes spell the surrogate U+D800, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80.mp3");
}

// A name the path form would change must not be offered: acting on it would touch another file.
void TestDriveTable::namesThePathFormCannotCarry()
{
    QFETCH(QByteArray, name);

    TestDrive drive;
    QVERIFY(drive.isValid());
    // Declared after the drive, so the file is unlinked before the drive's folder is cleared away.
    const RawFile file(drive.hostRoot(), name);
    // Some file systems accept only valid UTF-8 in names. The case cannot be set up there, which
    // is no failure.
    if (!file.created())
        QSKIP("the temporary file system refuses this name");
    // Joins the bytes first and decodes the whole afterwards, as a path read from the host would
    // be decoded.
    const QString decoded = QFile::decodeName(QFile::encodeName(drive.hostRoot()) + '/' + name);
    QCOMPARE(textOf(drive.drives().fromHost(decoded)), QStringLiteral("(none)"));
}

void TestDriveTable::userVolumeRoots_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("user");

    QTest::newRow("media") << "/media/usb" << true;
    // The folder itself counts as well as what lies below it, since a volume may be mounted right
    // on it.
    QTest::newRow("media itself") << "/media" << true;
    QTest::newRow("run media") << "/run/media/ann/KEY" << true;
    QTest::newRow("mnt") << "/mnt" << true;
    QTest::newRow("mnt with separator") << "/mnt/" << true;
    QTest::newRow("mnt below") << "/mnt/backup" << true;
    // Begins with the same characters as /media, but the name goes on, so a plain prefix check
    // would be wrong.
    QTest::newRow("prefix of a name") << "/mediax/usb" << false;
    QTest::newRow("mnt prefix") << "/mntx" << false;
    // Below /run only the media folder counts; the session folders beside it do not.
    QTest::newRow("run alone") << "/run/user/1000" << false;
    QTest::newRow("host root") << "/" << false;
    QTest::newRow("home") << "/home" << false;
    QTest::newRow("relative") << "media/usb" << false;
    // The text begins with /media/ but leads to /etc, so a comparison of the beginning alone would
    // accept it.
    QTest::newRow("climbs out") << "/media/../etc" << false;
}

void TestDriveTable::userVolumeRoots()
{
    QFETCH(QString, root);
    QFETCH(bool, user);
    QCOMPARE(isUserVolumeRoot(root), user);
}

void TestDriveTable::noautoEntriesOfFstab()
{
    // Only cdrom0 and "my disk" qualify. The others lack noauto, lie outside the user's folders,
    // merely contain the word noauto in a longer option, miss the fields after the mount point, or
    // are comments.
    const QByteArray fstab = "# /etc/fstab: static file system information.\n"
                             "UUID=1234 / ext4 errors=remount-ro 0 1\n"
                             "/dev/sr0        /media/cdrom0   udf,iso9660 user,noauto     0       0\n"
                             "LABEL=Backup\t/mnt/my\\040disk/\text4\tdefaults,noauto\t0\t2\n"
                             "/dev/sdb1 /media/always ext4 defaults 0 0\n"
                             "/dev/sdc1 /srv/data ext4 noauto 0 0\n"
                             "/dev/sdd1 /media/notnoauto ext4 user,noautomount 0 0\n"
                             "/dev/sde1 /mnt/short\n"
                             "   # indented comment /mnt/x ext4 noauto 0 0\n"
                             "\n";
    std::vector<QString> roots;
    for (const HostVolume& volume : noautoVolumesOfFstab(fstab)) {
        // These entries come from the text of fstab alone, so they are reported as not mounted,
        // whatever the machine has mounted.
        QVERIFY(!volume.mounted);
        roots.push_back(volume.rootPath);
    }
    // The code \040 is the octal form of a blank, and the separator at the end of the second root
    // is gone. The order is that of the file.
    QCOMPARE(roots, (std::vector<QString>{"/media/cdrom0", "/mnt/my disk"}));
}

void TestDriveTable::volumesGetLettersInOrder()
{
    // The input is unsorted. It lists /media/cdrom0 twice, the second time mounted, labelled and
    // with a separator at the end, and it holds /home, which is no place for user volumes.
    std::vector<HostVolume> volumes{{"/mnt/backup", "Backup", true},     {"/media/cdrom0", QString(), false},
                                    {"/run/media/ann/KEY", "KEY", true}, {"/home", QString(), true},
                                    {"/media/cdrom0/", "Disc", true},    {"/media/ann/Stick", "Stick", true}};
    // The volumes are ordered by root before they get letters from D on: /media/ann/Stick,
    // /media/cdrom0, /mnt/backup, /run/media/ann/KEY. The two entries for cdrom0 become one drive,
    // and the mounted one gives its state and label.
    const std::vector<Drive> drives = drivesOfVolumes(volumes);
    // This local list hides the helper of the same name, so the texts are put together here.
    QStringList described;
    for (const Drive& drive : drives)
        described << DriveTable::driveText(drive) + QLatin1Char('=') + drive.hostRoot +
                         (drive.mounted ? QString() : QStringLiteral(" (not mounted)"));
    QCOMPARE(described, (QStringList{"c:=/", "d: [Stick]=/media/ann/Stick", "e: [Disc]=/media/cdrom0",
                                     "f: [Backup]=/mnt/backup", "g: [KEY]=/run/media/ann/KEY"}));

    std::vector<HostVolume> many;
    // The number is padded to two digits, v00 to v29, so that the order of the texts is also the
    // order of the numbers.
    for (int i = 0; i < 30; ++i)
        many.push_back({QStringLiteral("/mnt/v%1").arg(i, 2, 10, QLatin1Char('0')), QString(), true});
    const std::vector<Drive> lettered = drivesOfVolumes(many);
    // C and the letters D to Z make 24 drives. The volumes v00 to v22 fill D to Z, and v23 to v29
    // are left out without an error.
    QCOMPARE(lettered.size(), size_t(24));
    QCOMPARE(lettered.back().letter, QLatin1Char('Z'));
    QCOMPARE(lettered.back().hostRoot, QStringLiteral("/mnt/v22"));
}

// Reads the host's mount table only; nothing is written.
void TestDriveTable::hostTableStartsWithTheRoot()
{
    // What is mounted differs from machine to machine, so only what has to hold everywhere is
    // checked: C comes first at the host's root, and the letters follow without a gap.
    const DriveTable table = DriveTable::fromHost();
    QVERIFY(!table.drives().empty());
    QCOMPARE(table.drives().front().letter, QLatin1Char('C'));
    QCOMPARE(table.drives().front().hostRoot, QStringLiteral("/"));
    QVERIFY(table.isReady(table.drives().front()));
    QCOMPARE(textOf(table.fromHost(QStringLiteral("/"))), QStringLiteral("C:\\"));
    QChar previous = QLatin1Char('C');
    // Starts at 1 because C was checked above. A table read afresh has no gaps; they arise only
    // when volumes leave later.
    for (size_t i = 1; i < table.drives().size(); ++i) {
        QVERIFY(table.drives()[i].letter.unicode() == previous.unicode() + 1);
        previous = table.drives()[i].letter;
    }
}

// Test columns hold values of registered types only. Declaring the element types is enough, as Qt
// then handles a std::vector of them, but the macro has to stand outside any namespace and before
// the first use.
Q_DECLARE_METATYPE(Drive)
Q_DECLARE_METATYPE(HostVolume)
using Drives = std::vector<Drive>;
using Volumes = std::vector<HostVolume>;

// Each row gives the drives listed so far, the volumes the host reports now, the letter in use,
// and the drives expected afterwards. A null QChar means that no drive is in use.
void TestDriveTable::lettersStayPut_data()
{
    QTest::addColumn<Drives>("listed");
    QTest::addColumn<Volumes>("volumes");
    QTest::addColumn<QChar>("inUse");
    QTest::addColumn<QStringList>("expected");

    // E is left free between D and F, so a new volume has a gap to fill.
    const Drives adf{driveC(), listedDrive('D', "/media/a", "A"), listedDrive('F', "/media/c")};
    QTest::newRow("a new volume takes the lowest free letter")
        << adf
        << Volumes{volumeAt("/mnt/x"), volumeAt("/media/c"), volumeAt("/media/b", "B"), volumeAt("/media/a", "A")}
        << QChar() << QStringList{"c:=/", "d: [A]=/media/a", "e: [B]=/media/b", "f:=/media/c", "g:=/mnt/x"};
    // Nothing moves up into the gap: F stays F although E has become free.
    QTest::newRow("one that went leaves, the others keep their letters")
        << Drives{driveC(), listedDrive('D', "/media/a"), listedDrive('E', "/media/b"), listedDrive('F', "/media/c")}
        << Volumes{volumeAt("/media/c"), volumeAt("/media/a")} << QChar()
        << QStringList{"c:=/", "d:=/media/a", "f:=/media/c"};
    // D is given up before new letters are handed out, so the new volume gets D and not the gap at
    // E.
    QTest::newRow("a letter that came free is taken again")
        << adf << Volumes{volumeAt("/media/c"), volumeAt("/media/z", "Z")} << QChar()
        << QStringList{"c:=/", "d: [Z]=/media/z", "f:=/media/c"};
    // D is kept for the drive in use, so the new volume /media/b has to take E. The letter in use
    // is given in lower case and still matches.
    QTest::newRow("the drive in use stays when it goes, not ready")
        << adf << Volumes{volumeAt("/media/c"), volumeAt("/media/b")} << QChar('d')
        << QStringList{"c:=/", "d: [A]=/media/a (not mounted) (gone)", "e:=/media/b", "f:=/media/c"};
    // The volume is recognised by its root, and the separator at its end makes no difference. The
    // drive loses its gone mark and takes over the new label.
    QTest::newRow("the drive in use comes back under its letter")
        << Drives{driveC(), listedDrive('D', "/media/a", "A", false, true), listedDrive('E', "/media/b")}
        << Volumes{volumeAt("/media/a/", "A2"), volumeAt("/media/b")} << QChar('D')
        << QStringList{"c:=/", "d: [A2]=/media/a", "e:=/media/b"};
    // The gone drive was held only for being in use. With C in use it is dropped, and its letter
    // goes to the new volume in the same step.
    QTest::newRow("a drive in use that went and is not in use any more leaves")
        << Drives{driveC(), listedDrive('D', "/media/a", "A", false, true)} << Volumes{volumeAt("/media/b")}
        << QChar('C') << QStringList{"c:=/", "d:=/media/b"};
    // The root is reported twice, once mounted and once from fstab, and the mounted entry counts.
    // Here it comes first; the test of the letter order has it second, so the place in the list
    // must not matter.
    QTest::newRow("fstab's entry keeps its letter once mounted and shows the label")
        << Drives{driveC(), listedDrive('D', "/media/cdrom0", "", false), listedDrive('E', "/mnt/usb")}
        << Volumes{volumeAt("/media/cdrom0", "Disc"), volumeAt("/media/cdrom0", "", false), volumeAt("/mnt/usb")}
        << QChar() << QStringList{"c:=/", "d: [Disc]=/media/cdrom0", "e:=/mnt/usb"};
    // Still listed by fstab, so the drive is not mounted but not gone either. The label goes,
    // because the host no longer reports one.
    QTest::newRow("fstab's entry unmounted stays, not ready")
        << Drives{driveC(), listedDrive('D', "/media/cdrom0", "Disc"), listedDrive('E', "/mnt/usb")}
        << Volumes{volumeAt("/media/cdrom0", "", false), volumeAt("/mnt/usb")} << QChar()
        << QStringList{"c:=/", "d:=/media/cdrom0 (not mounted)", "e:=/mnt/usb"};
    // The host reports no volumes at all. D leaves, but C stays and keeps its own root, which need
    // not be "/".
    QTest::newRow("drive C stays whatever the host says")
        << Drives{Drive{QLatin1Char('C'), "/srv/c", QString(), true}, listedDrive('D', "/media/a")} << Volumes{}
        << QChar() << QStringList{"c:=/srv/c"};
    // Fills the letters D to Z, one volume each, so that none is free for the volume added last.
    Drives full{driveC()};
    Volumes fullVolumes;
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        const QByteArray root = "/mnt/" + QByteArray(1, letter);
        full.push_back(listedDrive(letter, root.constData()));
        fullVolumes.push_back(volumeAt(root.constData()));
    }
    // By its root this volume would come before those under /mnt, but letters already given are
    // not taken away for it.
    fullVolumes.push_back(volumeAt("/media/late"));
    QStringList fullExpected{"c:=/"};
    // In ASCII an upper-case letter lies 0x20 below its lower-case one, so d gives the root
    // /mnt/D.
    for (char letter = 'd'; letter <= 'z'; ++letter)
        fullExpected << QStringLiteral("%1:=/mnt/%2").arg(QLatin1Char(letter)).arg(QLatin1Char(char(letter - 0x20)));
    QTest::newRow("no letter free: the new volume is left out") << full << fullVolumes << QChar() << fullExpected;
}

// The letter the user knows a volume by, and the stored LastDrive, go on meaning that volume
// while others come and go.
void TestDriveTable::lettersStayPut()
{
    QFETCH(Drives, listed);
    QFETCH(Volumes, volumes);
    QFETCH(QChar, inUse);
    QFETCH(QStringList, expected);
    // The helper also writes out the mounted and gone flags, so a drive with the right letter but
    // the wrong state fails too.
    QCOMPARE(described(followVolumes(listed, volumes, inUse)), expected);
}

void TestDriveTable::tableTellsItsChanges()
{
    DriveTable table({driveC(), listedDrive('D', "/media/a", "A"), listedDrive('E', "/media/b")});
    // The count runs on through the whole test, so each comparison below gives the total since
    // this line.
    QSignalSpy changed(&table, &DriveTable::changed);
    const Volumes both{volumeAt("/media/a", "A"), volumeAt("/media/b")};

    table.follow(both);
    QCOMPARE(changed.count(), 0); // the same volumes: nothing to tell
    // Choosing a drive that is there changes nothing in the list, so the signal count has to stay
    // as it was.
    table.setInUse(QLatin1Char('d'));
    QCOMPARE(table.inUse(), QLatin1Char('D'));
    // D is missing from the volumes but in use, so it stays in the list, marked as gone. That is a
    // change, and it is told once.
    table.follow({volumeAt("/media/b")});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(described(table.drives()), (QStringList{"c:=/", "d: [A]=/media/a (not mounted) (gone)", "e:=/media/b"}));
    // Gone means not ready: nothing maps onto it, though its folder may still be there.
    QVERIFY(!table.isReady(*table.find(QLatin1Char('D'))));
    QCOMPARE(described(table.toHost(QStringLiteral("D:\\a.mp3"))), QStringLiteral("error 68"));

    // Leaving the gone drive removes it at once, without waiting for the next follow(), and that
    // change is told as well.
    table.setInUse(QLatin1Char('E'));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(described(table.drives()), (QStringList{"c:=/", "e:=/media/b"}));
    // No gone drive was being held for E, so the list stays the same and no signal is sent.
    table.setInUse(QLatin1Char('C'));
    QCOMPARE(changed.count(), 2);
}

void TestDriveTable::volumesOfTheMountTable()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QFile mountInfo(temp.filePath(QStringLiteral("mountinfo")));
    QVERIFY(mountInfo.open(QIODevice::WriteOnly));
    // The mount point is the fifth field; type and device follow the lone dash. The fields before
    // the dash vary in number, as "shared:1" may be missing, so the dash has to be looked for and
    // not counted. The lines for /, /proc and /mediax are there to be left out.
    mountInfo.write("22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
                    "30 22 8:17 / /media/ann/My\\040Stick rw,nosuid shared:5 - vfat /dev/sdb1 rw,uid=1000\n"
                    "31 22 7:0 / /mnt/img rw - fuseblk /dev/loop0 rw,user_id=0\n"
                    "32 22 0:40 / /run/media/ann/KEY rw - fuse.fusefat fusefat rw\n"
                    "33 22 0:41 / /mediax rw - tmpfs tmpfs rw\n"
                    "34 31 7:1 / /mnt/img rw - fuseblk /dev/loop1 rw,user_id=0\n"
                    "35 22 0:42 /sub /media/bound rw - ext4 /dev/sdc1 rw\n");
    // Closing writes out what is still buffered; the file is then read again by its name.
    mountInfo.close();

    QStringList found;
    for (const HostVolume& volume : mountedVolumesOf(mountInfo.fileName())) {
        QVERIFY(volume.mounted);
        // The mount table holds no labels, so the volumes come back without one.
        QVERIFY(volume.label.isEmpty());
        // The device is compared too, since it is what tells the two mounts on /mnt/img apart. For
        // a FUSE mount it can be a plain word such as fusefat and not a path.
        found << volume.rootPath + QLatin1Char('|') + volume.device;
    }
    // The second mount on /mnt/img covers the first.
    QCOMPARE(found, (QStringList{"/media/ann/My Stick|/dev/sdb1", "/mnt/img|/dev/loop1", "/run/media/ann/KEY|fusefat",
                                 "/media/bound|/dev/sdc1"}));
    // A table that cannot be read gives an empty list, which a caller cannot tell from a host
    // without volumes.
    QVERIFY(mountedVolumesOf(temp.filePath(QStringLiteral("missing"))).empty());
}

void TestDriveTable::labelOfTheUdevLink_data()
{
    QTest::addColumn<QString>("link"); // the name udev gives the link
    QTest::addColumn<QString>("label");

    QTest::newRow("plain") << "STICK"
                           << "STICK";
    // In C++ the doubled backslash is one character, so the link's name really contains the four
    // characters \x20.
    QTest::newRow("blank written as its code") << "My\\x20Stick"
                                               << "My Stick";
    QTest::newRow("UTF-8 as it is") << QString::fromUtf8("Été") << QString::fromUtf8("Été");
    // The codes are bytes, not characters: c3 89 together make É, and c3 a9 make é. They have to
    // be put back as bytes before the name is decoded.
    QTest::newRow("UTF-8 written as codes") << "\\xc3\\x89t\\xc3\\xa9" << QString::fromUtf8("Été");
    // The code 5c is the backslash itself. It goes into the label as it is and does not start
    // another code.
    QTest::newRow("backslash written as its code") << "a\\x5cb"
                                                   << "a\\b";
    // The letter g is no hexadecimal digit, so the text is taken literally.
    QTest::newRow("no code: kept") << "a\\x4g"
                                   << "a\\x4g";
    QTest::newRow("cut short: kept") << "a\\x4"
                                     << "a\\x4";
}

// Where udev runs, the by-label folder names each labelled device; the label is taken from there
// first, since reading a device needs rights that a user seldom has.
void TestDriveTable::labelOfTheUdevLink()
{
    QFETCH(QString, link);
    QFETCH(QString, label);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Takes the place of udev's folder, so the test runs without udev and without real devices.
    const QString labels = temp.filePath(QStringLiteral("by-label"));
    QVERIFY(QDir().mkdir(labels));
    for (const QString& device : {QStringLiteral("sdz1"), QStringLiteral("sdz2")}) {
        QFile file(temp.filePath(device));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A second link that leads to another device. Taking any link without comparing its target
    // could give OTHER.
    QVERIFY(QFile::link(temp.filePath(QStringLiteral("sdz2")), labels + QStringLiteral("/OTHER")));
    // The target is relative, so it has to be resolved from the folder of the link, not from the
    // current one.
    QVERIFY(QFile::link(QStringLiteral("../sdz1"), labels + QLatin1Char('/') + link));

    QCOMPARE(volumeLabel(temp.filePath(QStringLiteral("sdz1")), labels), label);
    // A link of its own, followed, names the same device.
    QVERIFY(QFile::link(temp.filePath(QStringLiteral("sdz1")), temp.filePath(QStringLiteral("disk"))));
    // Both sides have to be resolved to the real file, because the name given here differs from
    // the target of the link.
    QCOMPARE(volumeLabel(temp.filePath(QStringLiteral("disk")), labels), label);
    // No link names it, and it is no block device to read.
    QFile third(temp.filePath(QStringLiteral("sdz3")));
    QVERIFY(third.open(QIODevice::WriteOnly));
    // An unknown label comes back as an empty text, and the caller gets no error.
    QCOMPARE(volumeLabel(third.fileName(), labels), QString());
    // Not a path at all, as the mount table can give it for a FUSE mount; it must give no label
    // either.
    QCOMPARE(volumeLabel(QStringLiteral("fusefat"), labels), QString());
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDriveTable)
#include "tst_drivetable.moc"
