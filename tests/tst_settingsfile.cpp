// SPDX-License-Identifier: GPL-3.0-or-later

// The settings file as it is shared: with other programs of the same organisation writing it at the
// same moment, kept in a dotfiles folder behind a link, owned by the user while root stores, and
// with what a store killed midway left behind.
#include "FileContent.h"
#include "FileWatch.h"
#include "IniSettingsFile.h"
#include "ResultText.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString organisation = QStringLiteral("Peltomark");
const QString section = QStringLiteral("Quorvane");

QList<SettingValue> threeKeys(const QString& value)
{
    return {{"LastDrive", value}, {"LastFolder", value}, {"FileType", value}};
}

struct stat statusOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        qWarning("no %s", qPrintable(path));
    return status;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A user of this machine who is not the one running the tests, and a group of theirs.
constexpr uid_t otherUser = 12345;
constexpr gid_t otherGroup = 23456;

const QByteArray before = "; kept\n[Quorvane]\nLastDrive=e:\n";
const QByteArray after = "; kept\n[Quorvane]\nLastDrive=c:\nLastFolder=c:\nFileType=c:\n";
} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writersAtOnceLoseNothing_data();
    void writersAtOnceLoseNothing();
    void linkIsWrittenThroughAndKept_data();
    void linkIsWrittenThroughAndKept();
    void linkToNoSettingsFileIsRefused_data();
    void linkToNoSettingsFileIsRefused();
    void ownerGroupAndModeKept_data();
    void ownerGroupAndModeKept();
    void leftoversOfAKilledStoreAreRemoved_data();
    void leftoversOfAKilledStoreAreRemoved();

private:
    QTemporaryDir m_config;
};

void TestSettingsFile::initTestCase()
{
    // Before any QSettings exists: the user store then lives here, never in the real home.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestSettingsFile::writersAtOnceLoseNothing_data()
{
    QTest::addColumn<bool>("otherIsQSettings"); // else another copy of this program
    QTest::newRow("another program writing through QSettings") << true;
    QTest::newRow("another copy of this program") << false;
}

void TestSettingsFile::writersAtOnceLoseNothing()
{
    // Two writers of one file, each setting keys of its own, round after round. Every value grows
    // by a character, so every write changes the file's size, which is what QSettings looks at to
    // know that the file changed since it last read it.
    QFETCH(bool, otherIsQSettings);
    QTemporaryDir folder;
    const QString file = folder.filePath("Peltomark.conf");
    constexpr int rounds = 100;

    QStringList otherFailures;
    std::thread other([&] {
        IniSettingsFile store(folder.path());
        for (int round = 0; round < rounds; ++round) {
            const QString key = QStringLiteral("key%1").arg(round);
            if (otherIsQSettings) {
                QSettings settings(file, QSettings::IniFormat);
                settings.setValue(QStringLiteral("Other/") + key, round);
                settings.sync();
                if (settings.status() != QSettings::NoError)
                    otherFailures << key;
            } else if (!store.store(organisation, QStringLiteral("Other"), {{key, QString::number(round)}})) {
                otherFailures << key;
            }
        }
    });
    IniSettingsFile store(folder.path());
    QStringList wrong;
    for (int round = 0; round < rounds; ++round) {
        const QString value(round + 1, QLatin1Char('x'));
        const Result<> stored = store.store(organisation, section, threeKeys(value));
        // A store that reports success has its values in the file: the other writer leaves them.
        const QList<std::optional<QString>> read =
            IniSettingsFile(folder.path()).read(organisation, section, {"LastDrive", "LastFolder", "FileType"});
        if (!stored || read != QList<std::optional<QString>>{value, value, value})
            wrong << QStringLiteral("round %1: %2")
                         .arg(round)
                         .arg(stored ? QStringLiteral("other values in place") : stored.error().description);
    }
    other.join();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    QVERIFY2(otherFailures.isEmpty(), qPrintable(otherFailures.join(QLatin1Char(' '))));

    // Every key of the other writer is there, read by a QSettings that has not seen the file before.
    QVERIFY(QFile::rename(file, folder.filePath("after.conf")));
    QSettings after(folder.filePath("after.conf"), QSettings::IniFormat);
    QStringList lost;
    for (int round = 0; round < rounds; ++round) {
        if (after.value(QStringLiteral("Other/key%1").arg(round)) != QVariant(QString::number(round)))
            lost << QString::number(round);
    }
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("lost: ") + lost.join(QLatin1Char(' '))));
    QCOMPARE(after.value("Quorvane/FileType"), QVariant(QString(rounds, QLatin1Char('x'))));
    // The lock went with its last holder, and no temporary file was left.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"after.conf"});
}

void TestSettingsFile::linkIsWrittenThroughAndKept_data()
{
    QTest::addColumn<QString>("link"); // what the settings file's link holds; "%1" is the dotfiles folder
    QTest::addColumn<bool>("twice");   // the dotfiles folder's file is itself a link to the real one
    QTest::newRow("absolute") << "%1/quorvane.conf" << false;
    QTest::newRow("relative") << "../dotfiles/quorvane.conf" << false;
    QTest::newRow("a link to a link") << "%1/quorvane.conf" << true;
}

void TestSettingsFile::linkIsWrittenThroughAndKept()
{
    // As a dotfile manager links it: the file lives in a folder of its own, ~/.config has a link.
    QFETCH(QString, link);
    QFETCH(bool, twice);
    QTemporaryDir home;
    const QString config = home.filePath("config");
    const QString dotfiles = home.filePath("dotfiles");
    QVERIFY(QDir().mkpath(config) && QDir().mkpath(dotfiles));
    const QString real = dotfiles + (twice ? "/real.conf" : "/quorvane.conf");
    QVERIFY(writeFile(real, before));
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    if (twice)
        QVERIFY(QFile::link("real.conf", dotfiles + "/quorvane.conf"));
    const QByteArray linkText = QFile::encodeName(link.contains("%1") ? link.arg(dotfiles) : link);
    QCOMPARE(::symlink(linkText.constData(), QFile::encodeName(config + "/Peltomark.conf").constData()), 0);
    const ino_t replaced = statusOf(real).st_ino;

    IniSettingsFile store(config);
    QCOMPARE(store.read(organisation, section, {"LastDrive"}).value(0), std::optional<QString>("e:"));
    QCOMPARE(store.store(organisation, section, threeKeys("c:")), Result<>());

    QCOMPARE(contentOf(real), after);
    // Replaced whole, by a rename in its own folder, with its mode.
    const struct stat now = statusOf(real);
    QVERIFY(S_ISREG(now.st_mode));
    QVERIFY(now.st_ino != replaced);
    QCOMPARE(now.st_mode & 07777, mode_t(0640));
    // The links are as they were; nothing else is left on either side (the lock went with the store).
    char held[4096] = {};
    QCOMPARE(::readlink(QFile::encodeName(config + "/Peltomark.conf").constData(), held, sizeof held - 1),
             ssize_t(linkText.size()));
    QCOMPARE(QByteArray(held), linkText);
    QCOMPARE(entriesOf(config), QStringList{"Peltomark.conf"});
    QCOMPARE(entriesOf(dotfiles), twice ? (QStringList{"quorvane.conf", "real.conf"}) : QStringList{"quorvane.conf"});
    if (twice)
        QVERIFY(S_ISLNK(statusOf(dotfiles + "/quorvane.conf").st_mode));
}

void TestSettingsFile::linkToNoSettingsFileIsRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a pipe") << "pipe"
                            << "is not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "is a folder";
    QTest::newRow("nothing") << "nothing"
                             << "is a symbolic link that leads to no file";
    // Root storing with another user's home: the user's link must not lead to root's files.
    QTest::newRow("another user's link to root's file") << "root's file"
                                                        << "is another user's symbolic link to a file not theirs";
}

void TestSettingsFile::linkToNoSettingsFileIsRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    if (target == QLatin1String("root's file") && ::geteuid() != 0)
        QSKIP("needs root: the link must belong to another user");
    QTemporaryDir config;
    QTemporaryDir elsewhere;
    const QString to = elsewhere.filePath("target");
    std::optional<WatchedPipe> pipe;
    if (target == QLatin1String("pipe")) {
        pipe.emplace(to);
        QVERIFY(pipe->created());
    } else if (target == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(to));
    } else if (target == QLatin1String("root's file")) {
        QVERIFY(writeFile(to, before));
    }
    const QString file = config.filePath("Peltomark.conf");
    QVERIFY(QFile::link(to, file));
    if (target == QLatin1String("root's file"))
        QCOMPARE(::lchown(QFile::encodeName(file).constData(), otherUser, otherGroup), 0);
    struct stat was {};
    if (target != QLatin1String("nothing"))
        was = statusOf(to);

    IniSettingsFile store(config.path());
    const Result<> stored = store.store(organisation, section, threeKeys("c:"));
    QVERIFY(!stored);
    QCOMPARE(stored.error().number, 75);
    QCOMPARE(stored.error().description,
             QStringLiteral("Path/File access error (") + file + QLatin1Char(' ') + reason + QLatin1Char(')'));
    // Nothing opened or made, the link and what it leads to as they were.
    if (pipe)
        QVERIFY(!pipe->wasOpened());
    QVERIFY(S_ISLNK(statusOf(file).st_mode));
    QCOMPARE(entriesOf(config.path()), QStringList{"Peltomark.conf"});
    QCOMPARE(entriesOf(elsewhere.path()), target == QLatin1String("nothing") ? QStringList() : QStringList{"target"});
    if (target != QLatin1String("nothing")) {
        QCOMPARE(statusOf(to).st_ino, was.st_ino);
        QCOMPARE(statusOf(to).st_mode, was.st_mode);
    }
    if (target == QLatin1String("root's file"))
        QCOMPARE(contentOf(to), before);
}

void TestSettingsFile::ownerGroupAndModeKept_data()
{
    QTest::addColumn<bool>("otherOwner"); // the file belongs to another user, as when root stores for them
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("throughLink"); // the user's own link to the user's file
    QTest::newRow("own file, mode 0600") << false << 0600u << false;
    QTest::newRow("another user's file, mode 0640") << true << 0640u << false;
    QTest::newRow("another user's file behind their link, mode 0604") << true << 0604u << true;
}

void TestSettingsFile::ownerGroupAndModeKept()
{
    QFETCH(bool, otherOwner);
    QFETCH(uint, mode);
    QFETCH(bool, throughLink);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("needs root: the file must belong to another user");
    QTemporaryDir config;
    const QString file = config.filePath(throughLink ? "dotfile.conf" : "Peltomark.conf");
    QVERIFY(writeFile(file, before));
    const QByteArray path = QFile::encodeName(file);
    const uid_t owner = otherOwner ? otherUser : ::geteuid();
    const gid_t group = otherOwner ? otherGroup : ::getegid();
    QCOMPARE(::chown(path.constData(), owner, group), 0);
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    if (throughLink) {
        QVERIFY(QFile::link("dotfile.conf", config.filePath("Peltomark.conf")));
        QCOMPARE(::lchown(QFile::encodeName(config.filePath("Peltomark.conf")).constData(), owner, group), 0);
    }

    QCOMPARE(IniSettingsFile(config.path()).store(organisation, section, threeKeys("c:")), Result<>());
    QCOMPARE(contentOf(file), after);
    const struct stat now = statusOf(file);
    QVERIFY(S_ISREG(now.st_mode));
    QCOMPARE(now.st_uid, owner);
    QCOMPARE(now.st_gid, group);
    QCOMPARE(now.st_mode & 07777, mode_t(mode));
}

void TestSettingsFile::leftoversOfAKilledStoreAreRemoved_data()
{
    QTest::addColumn<QString>("leftover");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("minutesOld");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a store's temporary file") << ".Peltomark.conf.a1B2c3" << false << 10 << true;
    QTest::newRow("one just written") << ".Peltomark.conf.a1B2c3" << false << 0 << false;
    QTest::newRow("a hidden copy a person made") << ".Peltomark.conf.backup" << false << 10 << false;
    QTest::newRow("one character more") << ".Peltomark.conf.a1B2c3d" << false << 10 << false;
    QTest::newRow("without the dot: QSaveFile's") << "Peltomark.conf.a1B2c3" << false << 10 << false;
    QTest::newRow("of another file") << ".Other.conf.a1B2c3" << false << 10 << false;
    QTest::newRow("a folder of that name") << ".Peltomark.conf.a1B2c3" << true << 10 << false;
}

void TestSettingsFile::leftoversOfAKilledStoreAreRemoved()
{
    QFETCH(QString, leftover);
    QFETCH(bool, folder);
    QFETCH(int, minutesOld);
    QFETCH(bool, removed);
    QTemporaryDir config;
    QVERIFY(writeFile(config.filePath("Peltomark.conf"), before));
    const QString left = config.filePath(leftover);
    QVERIFY(folder ? QDir().mkpath(left) : writeFile(left, "[Quorvane]\nLastDri"));
    const struct timespec when[2] = {{::time(nullptr) - minutesOld * 60, 0}, {::time(nullptr) - minutesOld * 60, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(left).constData(), when, AT_SYMLINK_NOFOLLOW), 0);

    QCOMPARE(IniSettingsFile(config.path()).store(organisation, section, threeKeys("c:")), Result<>());
    QCOMPARE(contentOf(config.filePath("Peltomark.conf")), after);
    QStringList expected{"Peltomark.conf"};
    if (!removed)
        expected << leftover;
    expected.sort();
    QStringList found = entriesOf(config.path());
    found.sort();
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
