// SPDX-License-Identifier: GPL-3.0-or-later

// The drive table following the host's mount table while the program runs, on real mounts: tmpfs
// and loop volumes under a /media and /mnt of the suite's own, in a private mount namespace, so
// that the host sees none of them and the suite none of the host's. Needs root; skipped with the
// reason elsewhere.
#include "ComboItems.h"
#include "DirListBox.h"
#include "DriveListBox.h"
#include "DriveMonitor.h"
#include "DriveTable.h"
#include "FileListBox.h"
#include "HostDrives.h"
#include "LoopVolume.h"
#include "MainWindowFixture.h"
#include "PrivateMounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace {
bool mountTmpfs(const QString& where, const char* source = "qv-test")
{
    if (::mount(source, QFile::encodeName(where).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0)
        return true;
    qWarning("cannot mount a tmpfs on %s: %s", qPrintable(where), std::strerror(errno));
    return false;
}

bool unmount(const QString& where)
{
    if (::umount2(QFile::encodeName(where).constData(), 0) == 0)
        return true;
    qWarning("cannot unmount %s: %s", qPrintable(where), std::strerror(errno));
    return false;
}

// A tmpfs mounted for one test, unmounted when it goes whatever the test did.
class Stick {
public:
    // `where` lies in one of the suite's own tmpfs, where its folder is made.
    explicit Stick(const QString& where)
        : m_where(where)
        , m_mounted(QDir().mkpath(where) && mountTmpfs(where, "qv-stick"))
    {
    }
    ~Stick()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_where).constData(), MNT_DETACH);
    }
    Stick(const Stick&) = delete;
    Stick& operator=(const Stick&) = delete;

    bool isMounted() const { return m_mounted; }
    bool unmount()
    {
        m_mounted = m_mounted && !::unmount(m_where);
        return !m_mounted;
    }

private:
    QString m_where;
    bool m_mounted;
};

QStringList described(const DriveTable& table)
{
    QStringList texts;
    for (const Drive& drive : table.drives())
        texts << DriveTable::driveText(drive) + QLatin1Char('=') + drive.hostRoot;
    return texts;
}

// Drive C alone: the monitor adds the rest.
DriveTable hostRootOnly()
{
    return DriveTable({Drive{QLatin1Char('C'), QStringLiteral("/"), QString()}});
}
} // namespace

class TestDriveMonitor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void listFollowsTheMountTable();
    void labelReadFromTheDevice_data();
    void labelReadFromTheDevice();
    void currentDriveUnmountedFallsBackToDriveC();

private:
    // The kernel's mount table; fstab and udev's by-label folder empty ones of the suite's own.
    HostSources sources() const;

    QTemporaryDir m_scratch;
    QStringList m_covered; // the host's folders the suite's tmpfs cover
};

void TestDriveMonitor::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("not root: a private mount namespace and mounts need root");
    // Nothing mounted from here on reaches the host, nor do the host's mounts reach the suite.
    if (const QString whyNot = enterPrivateMountNamespace(QStringLiteral("/media")); !whyNot.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no private mount namespace: ") + whyNot));
    // The host's volumes there, as copied into this namespace, are detached from it (the host
    // keeps its own): covered only, they would still be in the mount table.
    for (int round = 0; round < 10; ++round) {
        const std::vector<HostVolume> hosts = mountedVolumesOf(QStringLiteral("/proc/self/mountinfo"));
        if (hosts.empty())
            break;
        for (auto volume = hosts.rbegin(); volume != hosts.rend(); ++volume)
            ::umount2(QFile::encodeName(volume->rootPath).constData(), MNT_DETACH);
    }
    QVERIFY(mountedVolumesOf(QStringLiteral("/proc/self/mountinfo")).empty());
    // Folders of the suite's own over the host's, for the sticks' mount points.
    for (const QString& folder : {QStringLiteral("/media"), QStringLiteral("/mnt")}) {
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        QVERIFY(mountTmpfs(folder));
        m_covered << folder;
    }
    QVERIFY(m_scratch.isValid());
    QFile fstab(m_scratch.filePath(QStringLiteral("fstab")));
    QVERIFY(fstab.open(QIODevice::WriteOnly));
    QVERIFY(QDir().mkdir(m_scratch.filePath(QStringLiteral("by-label"))));
}

void TestDriveMonitor::cleanupTestCase()
{
    for (const QString& folder : std::as_const(m_covered))
        QVERIFY(unmount(folder));
}

HostSources TestDriveMonitor::sources() const
{
    HostSources given;
    given.fstab = m_scratch.filePath(QStringLiteral("fstab"));
    given.labels = m_scratch.filePath(QStringLiteral("by-label"));
    return given;
}

void TestDriveMonitor::listFollowsTheMountTable()
{
    DriveTable table = hostRootOnly();
    DriveMonitor monitor(table, sources());
    QVERIFY(monitor.isWatching());
    DriveListBox list(table);
    // The tmpfs covering the host's /media and /mnt are volumes there too.
    QCOMPARE(described(table), (QStringList{"c:=/", "d:=/media", "e:=/mnt"}));

    Stick a(QStringLiteral("/media/ann/A"));
    QVERIFY(a.isMounted());
    QTRY_COMPARE(described(table), (QStringList{"c:=/", "d:=/media", "e:=/mnt", "f:=/media/ann/A"}));
    QCOMPARE(itemsOf(list), (QStringList{"c:", "d:", "e:", "f:"}));
    Stick b(QStringLiteral("/media/ann/B"));
    QVERIFY(b.isMounted());
    QTRY_COMPARE(described(table), (QStringList{"c:=/", "d:=/media", "e:=/mnt", "f:=/media/ann/A", "g:=/media/ann/B"}));

    QVERIFY(a.unmount());
    QTRY_COMPARE(described(table), (QStringList{"c:=/", "d:=/media", "e:=/mnt", "g:=/media/ann/B"}));
    QCOMPARE(itemsOf(list), (QStringList{"c:", "d:", "e:", "g:"}));
    Stick usb(QStringLiteral("/mnt/usb"));
    QVERIFY(usb.isMounted());
    QTRY_COMPARE(described(table), (QStringList{"c:=/", "d:=/media", "e:=/mnt", "f:=/mnt/usb", "g:=/media/ann/B"}));
    QCOMPARE(itemsOf(list), (QStringList{"c:", "d:", "e:", "f:", "g:"}));
    QCOMPARE(list.drive(), QStringLiteral("c:"));
}

void TestDriveMonitor::labelReadFromTheDevice_data()
{
    QTest::addColumn<LoopVolume::Kind>("kind");
    QTest::addColumn<QString>("label");

    QTest::newRow("exFAT") << LoopVolume::Kind::ExFat << "QV Stick";
    QTest::newRow("exFAT, not ASCII") << LoopVolume::Kind::ExFat << QString::fromUtf8("Été 24");
    QTest::newRow("NTFS") << LoopVolume::Kind::Ntfs << "Backup Disk";
}

// No udev here, so no by-label folder: the label comes from the volume's superblock.
void TestDriveMonitor::labelReadFromTheDevice()
{
    QFETCH(LoopVolume::Kind, kind);
    QFETCH(QString, label);

    DriveTable table = hostRootOnly();
    DriveMonitor monitor(table, sources());
    DriveListBox list(table);
    const QString mountPoint = QStringLiteral("/media/ann/") + label;
    LoopVolume volume(kind, 16, label, mountPoint);
    if (!volume.isMounted())
        QSKIP(qPrintable(volume.whyNot()));
    QTRY_COMPARE(itemsOf(list), (QStringList{"c:", "d:", "e:", QStringLiteral("f: [%1]").arg(label)}));
    QCOMPARE(table.find(QLatin1Char('F'))->hostRoot, mountPoint);
}

// The stick the user is on is unmounted: handled as a drive without its medium is, with the
// message and the return to drive C, and the stick's row goes once the list has left it.
void TestDriveMonitor::currentDriveUnmountedFallsBackToDriveC()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.storeSetting(QStringLiteral("FileType"), QStringLiteral(" *.mp3")));
    QVERIFY(fixture.env.drive.createFiles({"c.mp3"}));
    Stick stick(QStringLiteral("/media/ann/STICK"));
    QVERIFY(stick.isMounted());
    QFile song(QStringLiteral("/media/ann/STICK/a.mp3"));
    QVERIFY(song.open(QIODevice::WriteOnly));
    song.close();
    DriveMonitor monitor(fixture.env.drive.drives(), sources());
    Form1& form = fixture.start();
    // In the order of their roots: /media, /media/ann/STICK, /mnt.
    QCOMPARE(itemsOf(*form.Drive1), (QStringList{"c:", "d:", "e:", "f:"}));
    QCOMPARE(fixture.env.drive.drives().find(QLatin1Char('E'))->hostRoot, QStringLiteral("/media/ann/STICK"));
    form.Drive1->setCurrentIndex(2); // as the user picks it
    QCOMPARE(form.Dir1->path(), QStringLiteral("E:\\"));
    QCOMPARE(fixture.entries(), QStringList{"a.mp3"});

    fixture.env.messages.expect(MessageBox::Ok);
    QString shownWhileAsked;
    fixture.env.messages.whileShown = [&] { shownWhileAsked = form.Drive1->drive(); };
    QVERIFY(stick.unmount());
    QTRY_COMPARE(fixture.env.messages.shown().size(), 1);
    const ScriptedMessageBox::Shown& box = fixture.env.messages.shown().first();
    QCOMPARE(box.prompt, QStringLiteral("Cannot Rename Files on a Removable Devices  "));
    QCOMPARE(box.buttons, MessageBox::Buttons::Ok);
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    QCOMPARE(box.title, QStringLiteral("Kestrune"));
    QCOMPARE(shownWhileAsked, QStringLiteral("e:"));
    QCOMPARE(form.Drive1->drive(), QStringLiteral("c:"));
    QCOMPARE(itemsOf(*form.Drive1), (QStringList{"c:", "d:", "f:"}));
    QCOMPARE(form.Dir1->path(), QStringLiteral("C:\\"));
    QCOMPARE(fixture.entries(), QStringList{"c.mp3"});
    fixture.env.messages.whileShown = nullptr;
    form.close();
}

QTEST_MAIN(TestDriveMonitor)
#include "tst_drivemonitor.moc"
