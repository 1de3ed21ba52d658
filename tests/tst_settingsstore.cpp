// SPDX-License-Identifier: GPL-3.0-or-later

#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
const QString application = QStringLiteral("Peltomark");
const QString section = QStringLiteral("Quorvane");

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsTheDefaultWhenAbsent();
    void storedValuesReadBack_data();
    void storedValuesReadBack();
    void storeKeepsTheOtherValues();
    void userStoreLivesInTheConfigFolder();
    void refusalIsReported_data();
    void refusalIsReported();
    void damagedFileIsReportedAndKept();
    void readOnlyFileIsReported();

private:
    QTemporaryDir m_config;
};

void TestSettingsStore::initTestCase()
{
    // Before any QSettings exists: the user store then lives here, never in the real home.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestSettingsStore::readsTheDefaultWhenAbsent()
{
    QTemporaryDir folder;
    QtSettingsStore store(folder.path());
    QCOMPARE(store.read(application, section, "LastDrive", "c:"), QStringLiteral("c:"));

    // A file that holds other keys and sections, but not this one.
    writeFile(folder.filePath("Peltomark.conf"), "[Other]\nLastDrive=e:\n[Quorvane]\nFileType=*.mp3\n");
    QCOMPARE(store.read(application, section, "LastDrive", "c:"), QStringLiteral("c:"));
    QCOMPARE(store.read(application, section, "FileType", ""), QStringLiteral("*.mp3"));
    QCOMPARE(store.read("Elsewhere", section, "FileType", "none"), QStringLiteral("none"));
}

void TestSettingsStore::storedValuesReadBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("drive") << "c:";
    QTest::newRow("folder with backslashes") << "C:\\Music\\Rock";
    QTest::newRow("comma") << "C:\\Music, old";
    QTest::newRow("leading and trailing blanks") << "  *.mp3 ";
    QTest::newRow("ini syntax") << "a=b; #c [d]";
    QTest::newRow("quote") << "say \"hi\"";
    QTest::newRow("at sign first") << "@Variant(x)";
    QTest::newRow("empty") << "";
    QTest::newRow("line breaks") << "one\rtwo\nthree";
    QTest::newRow("other scripts") << QStringLiteral("C:\\Müsik\\日本");
}

void TestSettingsStore::storedValuesReadBack()
{
    QFETCH(QString, value);
    QTemporaryDir folder;
    QVERIFY(!QtSettingsStore(folder.path()).store(application, section, "LastFolder", value));
    QVERIFY(QFile::exists(folder.filePath("Peltomark.conf")));
    QCOMPARE(QtSettingsStore(folder.path()).read(application, section, "LastFolder", "default"), value);
}

void TestSettingsStore::storeKeepsTheOtherValues()
{
    QTemporaryDir folder;
    writeFile(folder.filePath("Peltomark.conf"), "[Other]\nKey=kept\n");
    QtSettingsStore store(folder.path());
    QVERIFY(!store.store(application, section, "LastDrive", "e:"));
    QVERIFY(!store.store(application, section, "FileType", "*.jpg"));
    QVERIFY(!store.store(application, section, "LastDrive", "c:"));

    QtSettingsStore again(folder.path());
    QCOMPARE(again.read(application, "Other", "Key", ""), QStringLiteral("kept"));
    QCOMPARE(again.read(application, section, "LastDrive", ""), QStringLiteral("c:"));
    QCOMPARE(again.read(application, section, "FileType", ""), QStringLiteral("*.jpg"));
    // Sections are kept apart.
    QCOMPARE(again.read(application, "Other", "LastDrive", "none"), QStringLiteral("none"));
}

void TestSettingsStore::userStoreLivesInTheConfigFolder()
{
    QtSettingsStore store;
    QVERIFY(!store.store(application, section, "FileType", "*.mp3"));
    const QByteArray written = contentOf(m_config.filePath("Peltomark.conf"));
    QVERIFY2(written.contains("[Quorvane]") && written.contains("FileType=*.mp3"), written.constData());
    QCOMPARE(QtSettingsStore().read(application, section, "FileType", ""), QStringLiteral("*.mp3"));
}

void TestSettingsStore::refusalIsReported_data()
{
    QTest::addColumn<QString>("blocker"); // what stands where the settings should go
    QTest::addColumn<QString>("folder");  // the store's folder, below the temporary one
    QTest::addColumn<QString>("reason");
    // Both fail even for root, who passes every permission check.
    QTest::newRow("a folder in the file's place") << "Peltomark.conf/"
                                                  << ""
                                                  << "is a folder";
    QTest::newRow("a file in the folder's place") << "Settings"
                                                  << "Settings"
                                                  << "could not be written";
}

void TestSettingsStore::refusalIsReported()
{
    QFETCH(QString, blocker);
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QTemporaryDir temporary;
    if (blocker.endsWith('/'))
        QVERIFY(QDir(temporary.path()).mkdir(blocker.chopped(1)));
    else
        writeFile(temporary.filePath(blocker), "kept");
    const QString where = folder.isEmpty() ? temporary.path() : temporary.filePath(folder);

    const Failure failure = QtSettingsStore(where).store(application, section, "LastDrive", "c:");
    QVERIFY(failure);
    QCOMPARE(failure->number, 75);
    QVERIFY2(failure->description.startsWith(FileError::of(75).description) &&
                 failure->description.contains("Peltomark.conf") && failure->description.contains(reason),
             qPrintable(failure->description));
    // Nothing was written in its place.
    const QDir top(temporary.path());
    QCOMPARE(top.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{blocker.endsWith('/') ? blocker.chopped(1) : blocker});
    if (blocker.endsWith('/'))
        QVERIFY(QDir(temporary.filePath(blocker)).isEmpty());
    else
        QCOMPARE(contentOf(temporary.filePath(blocker)), QByteArray("kept"));
}

void TestSettingsStore::damagedFileIsReportedAndKept()
{
    QTemporaryDir folder;
    const QByteArray damaged = "[Quorvane\nLastDrive=e:\n[Other]\nKey=kept\n";
    writeFile(folder.filePath("Peltomark.conf"), damaged);
    QtSettingsStore store(folder.path());
    const Failure failure = store.store(application, section, "LastDrive", "c:");
    QVERIFY(failure);
    QCOMPARE(failure->number, 75);
    QVERIFY2(failure->description.contains("damaged"), qPrintable(failure->description));
    QCOMPARE(contentOf(folder.filePath("Peltomark.conf")), damaged);
}

void TestSettingsStore::readOnlyFileIsReported()
{
    if (::geteuid() == 0)
        QSKIP("running as root: file permissions are not enforced");
    QTemporaryDir folder;
    writeFile(folder.filePath("Peltomark.conf"), "[Quorvane]\nLastDrive=e:\n");
    QVERIFY(QFile::setPermissions(folder.filePath("Peltomark.conf"), QFile::ReadOwner));
    QtSettingsStore store(folder.path());
    QVERIFY(store.store(application, section, "FileType", "*.mp3"));
    const Failure failure = store.store(application, section, "LastDrive", "c:");
    QVERIFY(failure);
    QCOMPARE(failure->number, 70);
    QCOMPARE(contentOf(folder.filePath("Peltomark.conf")), QByteArray("[Quorvane]\nLastDrive=e:\n"));
    // Reading in this process still gives what the file holds, not the refused value.
    QCOMPARE(QtSettingsStore(folder.path()).read(application, section, "LastDrive", ""), QStringLiteral("e:"));
    QCOMPARE(QtSettingsStore(folder.path()).read(application, section, "FileType", "none"), QStringLiteral("none"));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
