// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileContent.h"
#include "FileWatch.h"
#include "IniSettingsFile.h"
#include "ResultText.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The store keeps an application's values in a file named after it, here Peltomark.conf. The tests
// spell that file name and the [Quorvane] header out in their expected bytes, so changing either
// constant means changing those literals too.
const QString application = QStringLiteral("Peltomark");
const QString section = QStringLiteral("Quorvane");

// One key through the store's interface of several; `store` may be a temporary.
template<class Store>
QString readOne(Store&& store, const QString& organisation, const QString& group, const QString& key,
                const QString& fallback)
{
    // The store answers with one optional per requested key. An absent key gives the fallback, but
    // a key stored with an empty value gives the empty string, so tests can tell the two apart.
    return store.read(organisation, group, {key}).value(0).value_or(fallback);
}

// Reads the link itself rather than what it leads to, so it also works for a link that leads
// nowhere. readlink adds no terminating NUL, which is why the length goes into the QByteArray. A
// failure becomes a text that shows up readably in a failed comparison.
QByteArray linkTarget(const QString& path)
{
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length < 0 ? QByteArray("<no link>") : QByteArray(target, length);
}

// Hands the single pair over as a list of one and returns the store's answer untouched: tests
// compare it with Result<>() for success or look into error() for the number and description.
template<class Store>
Result<> storeOne(Store&& store, const QString& organisation, const QString& group, const QString& key,
                  const QString& value)
{
    return store.store(organisation, group, {{key, value}});
}
} // namespace

// Qt Test runs initTestCase first and feeds each test from the slot of the same name with _data,
// where there is one. The tests make their own temporary folders, except
// userStoreLivesInTheConfigFolder, which works in m_config. Most results are checked on the file's
// bytes or through QSettings as well as through the store, so that a mistake shared by its reading
// and its writing still shows.
class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsTheDefaultWhenAbsent();
    void storedValuesReadBack_data();
    void storedValuesReadBack();
    void missingFolderIsMade();
    void storeKeepsTheOtherValues();
    void userStoreLivesInTheConfigFolder();
    void refusalIsReported_data();
    void refusalIsReported();
    void lockInTheWayIsReported_data();
    void lockInTheWayIsReported();
    void damagedFileIsReportedAndKept_data();
    void damagedFileIsReportedAndKept();
    void readOnlyFileIsReported();
    void readsWhatQSettingsWrote_data();
    void readsWhatQSettingsWrote();
    void storeChangesOnlyItsKey_data();
    void storeChangesOnlyItsKey();
    void storeSetsSeveralKeysInOneWrite();
    void agreesWithQSettings();
    void pipeIsNeitherOpenedNorReplaced();
    void reportShowsTheFileNameFaithfully();

private:
    // A member, because the folder is deleted with its QTemporaryDir and the environment variable
    // points to it for the whole run.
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
    // The store is made while the folder is still empty and is used again after the file appears,
    // so it must not hold on to having found nothing.
    IniSettingsFile store(folder.path());
    QCOMPARE(readOne(store, application, section, "LastDrive", "c:"), QStringLiteral("c:"));

    // A file that holds other keys and sections, but not this one.
    QVERIFY(writeFile(folder.filePath("Peltomark.conf"), "[Other]\nLastDrive=e:\n[Quorvane]\nFileType=*.mp3\n"));
    // LastDrive does stand in the file, but under [Other]. A search by key alone would give "e:"
    // here.
    QCOMPARE(readOne(store, application, section, "LastDrive", "c:"), QStringLiteral("c:"));
    QCOMPARE(readOne(store, application, section, "FileType", ""), QStringLiteral("*.mp3"));
    // Another application name means another file, so the FileType in Peltomark.conf must not show
    // through.
    QCOMPARE(readOne(store, "Elsewhere", section, "FileType", "none"), QStringLiteral("none"));
}

// These rows also serve readsWhatQSettingsWrote_data, so a value added here is tested in both
// directions: written by the store and read by QSettings, and the other way round.
void TestSettingsStore::storedValuesReadBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("drive") << "c:";
    QTest::newRow("folder with backslashes") << "C:\\Music\\Rock";
    // In QSettings' INI format a comma outside quotes separates the items of a list, so this value
    // comes back as one string only if it is written in quotes.
    QTest::newRow("comma") << "C:\\Music, old";
    // Blanks around an unquoted value are dropped on reading, so these have to be protected by
    // quotes.
    QTest::newRow("leading and trailing blanks") << "  *.mp3 ";
    QTest::newRow("ini syntax") << "a=b; #c [d]";
    QTest::newRow("quote") << "say \"hi\"";
    // QSettings marks typed values with a leading at sign, as in @Variant(...). Plain text that
    // starts with one is written with the sign doubled and read back with one taken off.
    QTest::newRow("at sign first") << "@Variant(x)";
    // Must come back as an empty string and not as the "default" that the test passes for an
    // absent key.
    QTest::newRow("empty") << "";
    QTest::newRow("line breaks") << "one\rtwo\nthree";
    QTest::newRow("other scripts") << QStringLiteral("C:\\Müsik\\日本");
    // The literal is in pieces because a C++ hex escape takes every hex digit that follows:
    // "\x01b" would be the single character 0x1b instead of 0x01 and a "b".
    QTest::newRow("control characters") << QStringLiteral("a\x01"
                                                          "b\x1f"
                                                          "c\tz\x7f");
    // The INI format's hex escapes have no fixed length either. A NUL written as \x0 with a plain
    // 12 behind it would be read as the one character 0x012, so the digits after it need escaping
    // too.
    QTest::newRow("NUL then digits") << QStringLiteral("a") + QChar(0) + QStringLiteral("12");
    // U+1F3B5 takes two UTF-16 units in a QString, D83C and DFB5. Both halves must survive and
    // come back in order.
    QTest::newRow("beyond 16 bits") << QStringLiteral("C:\\\U0001F3B5");
    QTest::newRow("invisible characters") << QStringLiteral("C:\\a\u200b\u202e");
    // Text that already looks like an escaped at sign: it needs one more sign in the file, or it
    // would read back as "@x".
    QTest::newRow("two at signs") << "@@x";
}

void TestSettingsStore::storedValuesReadBack()
{
    QFETCH(QString, value);
    QTemporaryDir folder;
    // Storing and reading use separate temporary stores, so the value can only travel through the
    // file.
    QCOMPARE(storeOne(IniSettingsFile(folder.path()), application, section, "LastFolder", value), Result<>());
    QVERIFY(QFile::exists(folder.filePath("Peltomark.conf")));
    QCOMPARE(readOne(IniSettingsFile(folder.path()), application, section, "LastFolder", "default"), value);
    // Written as QSettings writes it: other programs of the same maker read the same value.
    QCOMPARE(QSettings(folder.filePath("Peltomark.conf"), QSettings::IniFormat).value("Quorvane/LastFolder"),
             QVariant(value));
}

void TestSettingsStore::missingFolderIsMade()
{
    // A first start on a new account: no config folder yet.
    QTemporaryDir temporary;
    // Two levels are missing, config and sub, so making just the last folder would not be enough.
    const QString folder = temporary.filePath("config/sub");
    QCOMPARE(storeOne(IniSettingsFile(folder), application, section, "FileType", "*.mp3"), Result<>());
    QCOMPARE(contentOf(folder + "/Peltomark.conf"), QByteArray("[Quorvane]\nFileType=*.mp3\n"));
}

void TestSettingsStore::storeKeepsTheOtherValues()
{
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("Peltomark.conf"), "[Other]\nKey=kept\n"));
    IniSettingsFile store(folder.path());
    QCOMPARE(storeOne(store, application, section, "LastDrive", "e:"), Result<>());
    QCOMPARE(storeOne(store, application, section, "FileType", "*.jpg"), Result<>());
    // Stores LastDrive a second time after another key was added: the later value has to win
    // without disturbing FileType or the other section.
    QCOMPARE(storeOne(store, application, section, "LastDrive", "c:"), Result<>());

    IniSettingsFile again(folder.path());
    QCOMPARE(readOne(again, application, "Other", "Key", ""), QStringLiteral("kept"));
    QCOMPARE(readOne(again, application, section, "LastDrive", ""), QStringLiteral("c:"));
    QCOMPARE(readOne(again, application, section, "FileType", ""), QStringLiteral("*.jpg"));
    // Sections are kept apart.
    QCOMPARE(readOne(again, application, "Other", "LastDrive", "none"), QStringLiteral("none"));
}

void TestSettingsStore::userStoreLivesInTheConfigFolder()
{
    // Without a folder argument the store uses the user's config folder, which initTestCase has
    // moved into m_config.
    IniSettingsFile store;
    QCOMPARE(storeOne(store, application, section, "FileType", "*.mp3"), Result<>());
    // Where QSettings keeps the user's file in its native format.
    QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, application).fileName(),
             m_config.filePath("Peltomark.conf"));
    const QByteArray written = contentOf(m_config.filePath("Peltomark.conf"));
    QVERIFY2(written.contains("[Quorvane]") && written.contains("FileType=*.mp3"), written.constData());
    QCOMPARE(readOne(IniSettingsFile(), application, section, "FileType", ""), QStringLiteral("*.mp3"));
}

void TestSettingsStore::refusalIsReported_data()
{
    // A trailing slash asks for a folder of that name; without it the test makes a file that holds
    // "kept".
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
        QVERIFY(writeFile(temporary.filePath(blocker), "kept"));
    // In the first row the store works in the temporary folder itself, where a folder occupies the
    // file's name. In the second its own folder path is a file, so no folder can be made there.
    const QString where = folder.isEmpty() ? temporary.path() : temporary.filePath(folder);

    const Result<> stored = storeOne(IniSettingsFile(where), application, section, "LastDrive", "c:");
    QVERIFY(!stored);
    QCOMPARE(stored.error().number, 75);
    // The description begins with the general text for error 75 and goes on with details: which
    // file it was and why it failed.
    QVERIFY2(stored.error().description.startsWith(FileError::of(75).description) &&
                 stored.error().description.contains("Peltomark.conf") && stored.error().description.contains(reason),
             qPrintable(stored.error().description));
    // Nothing was written in its place.
    const QDir top(temporary.path());
    // The listing includes hidden entries, so a lock or a temporary file left behind would show up
    // beside the blocker.
    QCOMPARE(top.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{blocker.endsWith('/') ? blocker.chopped(1) : blocker});
    if (blocker.endsWith('/'))
        QVERIFY(QDir(temporary.filePath(blocker)).isEmpty());
    else
        QCOMPARE(contentOf(temporary.filePath(blocker)), QByteArray("kept"));
}

void TestSettingsStore::lockInTheWayIsReported_data()
{
    QTest::addColumn<QByteArray>("link"); // where a link in the lock's place leads, empty for a folder there
    QTest::newRow("a folder") << QByteArray();
    // The folder "gone" does not exist, so the lock cannot be created through the link either.
    QTest::newRow("a link that leads nowhere") << QByteArray("gone/Peltomark.conf.lock");
}

void TestSettingsStore::lockInTheWayIsReported()
{
    // No writer holds such a lock, and none will give it up: the store gives up after a bounded
    // wait and says what is in the way, where QLockFile alone would wait for ever. The suite's
    // time limit is what ends a wait without end.
    QFETCH(QByteArray, link);
    QTemporaryDir folder;
    const QByteArray before = "[Quorvane]\nLastDrive=e:\n";
    QVERIFY(writeFile(folder.filePath("Peltomark.conf"), before));
    const QString lock = folder.filePath("Peltomark.conf.lock");
    if (link.isEmpty())
        QVERIFY(QDir().mkdir(lock));
    else
        QCOMPARE(::symlink(link.constData(), QFile::encodeName(lock).constData()), 0);

    const Result<> stored = storeOne(IniSettingsFile(folder.path()), application, section, "LastDrive", "c:");
    QVERIFY(!stored);
    QCOMPARE(stored.error().number, 75);
    // The whole text is compared, because it has to name both files: the settings file that could
    // not be locked and the lock path that somebody has to clear.
    QCOMPARE(stored.error().description,
             QStringLiteral("Path/File access error (") + folder.filePath("Peltomark.conf") +
                 QStringLiteral(" could not be locked: ") + lock + QStringLiteral(" is in the way)"));
    // Nothing written, nothing taken away.
    QCOMPARE(contentOf(folder.filePath("Peltomark.conf")), before);
    // QDir::System is needed here: without it the listing leaves out a link whose target does not
    // exist.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"Peltomark.conf", "Peltomark.conf.lock"}));
    // The obstacle must survive as it was. For the link this is checked by its target text, since
    // following it would find nothing.
    if (link.isEmpty())
        QVERIFY(QFileInfo(lock).isDir() && QDir(lock).isEmpty());
    else
        QCOMPARE(linkTarget(lock), link);
}

void TestSettingsStore::damagedFileIsReportedAndKept_data()
{
    QTest::addColumn<QByteArray>("damaged");
    // The header lacks its closing bracket, so it is unclear which section LastDrive belongs to.
    QTest::newRow("a section header without its end") << QByteArray("[Quorvane\nLastDrive=e:\n[Other]\nKey=kept\n");
    QTest::newRow("a line of the section that is no key line")
        << QByteArray("[Quorvane]\nLastDrive e:\n[Other]\nKey=kept\n");
    // QSettings takes only the semicolon as the start of a comment. The # line has no equals sign
    // and so is no key line. The section to be changed is sound here, yet the store is still
    // refused: damage anywhere in the file counts.
    QTest::newRow("a line of another section that is no key line")
        << QByteArray("[Other]\n# not a comment to QSettings\n[Quorvane]\nLastDrive=e:\n");
}

void TestSettingsStore::damagedFileIsReportedAndKept()
{
    QFETCH(QByteArray, damaged);
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("Peltomark.conf"), damaged));
    IniSettingsFile store(folder.path());
    const Result<> stored = storeOne(store, application, section, "LastDrive", "c:");
    QVERIFY(!stored);
    QCOMPARE(stored.error().number, 75);
    QVERIFY2(stored.error().description.contains("damaged"), qPrintable(stored.error().description));
    // Byte for byte as before: a damaged file is left for its owner to mend, not rewritten from
    // the parts that could be understood.
    QCOMPARE(contentOf(folder.filePath("Peltomark.conf")), damaged);
}

void TestSettingsStore::readOnlyFileIsReported()
{
    // Root may write to a file whatever its permissions say, so the refusal could not be provoked.
    if (::geteuid() == 0)
        QSKIP("running as root: file permissions are not enforced");
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("Peltomark.conf"), "[Quorvane]\nLastDrive=e:\n"));
    // Only the file is protected; its folder stays writable. Renaming a new file over it would
    // therefore succeed, so the refusal has to come from looking at the file's own permissions.
    QVERIFY(QFile::setPermissions(folder.filePath("Peltomark.conf"), QFile::ReadOwner));
    IniSettingsFile store(folder.path());
    // Adding a new key and changing an existing one are both tried, and both must be refused.
    QVERIFY(!storeOne(store, application, section, "FileType", "*.mp3"));
    const Result<> stored = storeOne(store, application, section, "LastDrive", "c:");
    QVERIFY(!stored);
    // Number 70 here, unlike the 75 for a blocked path, a lock in the way or a damaged file:
    // callers can tell missing permission from the rest.
    QCOMPARE(stored.error().number, 70);
    QCOMPARE(contentOf(folder.filePath("Peltomark.conf")), QByteArray("[Quorvane]\nLastDrive=e:\n"));
    // Reading in this process still gives what the file holds, not the refused value.
    QCOMPARE(readOne(IniSettingsFile(folder.path()), application, section, "LastDrive", ""), QStringLiteral("e:"));
    QCOMPARE(readOne(IniSettingsFile(folder.path()), application, section, "FileType", "none"), QStringLiteral("none"));
}

void TestSettingsStore::readsWhatQSettingsWrote_data()
{
    storedValuesReadBack_data();
}

void TestSettingsStore::readsWhatQSettingsWrote()
{
    QFETCH(QString, value);
    QTemporaryDir folder;
    {
        // The inner block ends the QSettings object's life before the store reads, and sync() with
        // the status check makes sure that the file was really written.
        QSettings settings(folder.filePath("Peltomark.conf"), QSettings::IniFormat);
        settings.setValue("Quorvane/LastFolder", value);
        // The same key in a second section with another value, so that mixing up the sections
        // would show.
        settings.setValue("Other/LastFolder", "elsewhere");
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }
    QCOMPARE(readOne(IniSettingsFile(folder.path()), application, section, "LastFolder", "default"), value);
}

// Each row gives the whole file before and after one store, byte for byte, so a change to spacing,
// comments, order or line ends that was not asked for fails the test.
void TestSettingsStore::storeChangesOnlyItsKey_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("readBefore"); // what the key read before, "-" for absent
    QTest::newRow("comments and a repeated key elsewhere")
        << QByteArray("; shared by the Peltomark programs\n[Other]\nKey=1\nKey=2\n[Quorvane]\nLastDrive=e:\n")
        << "LastDrive"
        << "c:" << QByteArray("; shared by the Peltomark programs\n[Other]\nKey=1\nKey=2\n[Quorvane]\nLastDrive=c:\n")
        << "e:";
    // When a key is repeated the last line is the one that counts on reading, so that line is
    // changed. Changing the first would leave the key reading "b".
    QTest::newRow("repeated key: the later one counts and changes")
        << QByteArray("[Quorvane]\nFileType=a\n;note\nFileType=b\n") << "FileType"
        << "c" << QByteArray("[Quorvane]\nFileType=a\n;note\nFileType=c\n") << "b";
    // LastFolder is new, so it goes below FileType=a in the second [Quorvane] block. The single
    // backslash of the value is doubled in the file.
    QTest::newRow("section twice: the key goes to the later one")
        << QByteArray("[Quorvane]\nLastDrive=e:\n\n[Other]\nx=1\n[Quorvane]\nFileType=a\n") << "LastFolder"
        << "C:\\" << QByteArray("[Quorvane]\nLastDrive=e:\n\n[Other]\nx=1\n[Quorvane]\nFileType=a\nLastFolder=C:\\\\\n")
        << "-";
    // The unfinished last line is ended first, or the header would run into "x=1". Then come a
    // blank line and the new section, with quotes to keep the value's leading blank.
    QTest::newRow("no section yet, no last line end")
        << QByteArray("[Other]\nx=1") << "FileType"
        << " *.mp3" << QByteArray("[Other]\nx=1\n\n[Quorvane]\nFileType=\" *.mp3\"\n") << "-";
    // Only the text from the key to the end of the value is rewritten, so the blanks around the
    // equals sign go, while the two blanks before the comment, the comment and the CR LF stay.
    QTest::newRow("comment after the value, CR LF line ends")
        << QByteArray("[Quorvane]\r\nLastDrive = e:  ; the stick\r\nFileType=a\r\n") << "LastDrive"
        << "c:" << QByteArray("[Quorvane]\r\nLastDrive=c:  ; the stick\r\nFileType=a\r\n") << "e:";
    // The added line takes over the file's CR LF instead of bringing a bare LF.
    QTest::newRow("a new key in a file of CR LF line ends")
        << QByteArray("[Quorvane]\r\nLastDrive=e:\r\n") << "FileType"
        << "x" << QByteArray("[Quorvane]\r\nLastDrive=e:\r\nFileType=x\r\n") << "-";
    // The old value covers two lines of the file. Both must go, or the rest, two", would stay
    // behind as a damaged line.
    QTest::newRow("a quoted value over two lines")
        << QByteArray("[Quorvane]\nFileType=\"one\ntwo\"\nLastDrive=e:\n") << "FileType"
        << "x" << QByteArray("[Quorvane]\nFileType=x\nLastDrive=e:\n") << "one\ntwo";
    QTest::newRow("same value: nothing written")
        << QByteArray("[Quorvane]\nFileType = x ; kept as it is\n") << "FileType"
        << "x" << QByteArray("[Quorvane]\nFileType = x ; kept as it is\n") << "x";
    // The comparison is made on the decoded value: \x5c is a backslash and the M ends the escape,
    // so the file already says C:\Music and its spelling is kept.
    QTest::newRow("same value in quotes and escapes: nothing written")
        << QByteArray("[Quorvane]\nLastFolder=\"C:\\x5cMusic\"\n") << "LastFolder"
        << "C:\\Music" << QByteArray("[Quorvane]\nLastFolder=\"C:\\x5cMusic\"\n") << "C:\\Music";
    // The three bytes of the mark stand before the first header, which must still be recognised,
    // and they must be kept when the file is written.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Quorvane]\nLastDrive=e:\n") << "LastDrive"
                                     << "c:" << QByteArray("\xEF\xBB\xBF[Quorvane]\nLastDrive=c:\n") << "e:";
    // %54 is an escaped T, so the key in the file is FileType and its line is replaced, now in
    // plain spelling. Missing that would add a second line. The key of the same name under
    // [General] is a different one.
    QTest::newRow("general section and a percent-escaped key")
        << QByteArray("[General]\nFileType=g\n[Quorvane]\nFile%54ype=q\n") << "FileType"
        << "r" << QByteArray("[General]\nFileType=g\n[Quorvane]\nFileType=r\n") << "q";
}

void TestSettingsStore::storeChangesOnlyItsKey()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QFETCH(QString, readBefore);
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("Peltomark.conf"), before));
    IniSettingsFile store(folder.path());
    // The same store object reads before and after storing, so the second read would also catch a
    // value remembered from the first.
    QCOMPARE(readOne(store, application, section, key, "-"), readBefore);
    QCOMPARE(storeOne(store, application, section, key, value), Result<>());
    QCOMPARE(contentOf(folder.filePath("Peltomark.conf")), after);
    QCOMPARE(readOne(store, application, section, key, "-"), value);
    QCOMPARE(QSettings(folder.filePath("Peltomark.conf"), QSettings::IniFormat).value(section + '/' + key),
             QVariant(value));
    // Nothing is left beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Peltomark.conf"});
}

void TestSettingsStore::storeSetsSeveralKeysInOneWrite()
{
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("Peltomark.conf"),
                      "[Quorvane]\nFileType = x ; as typed\nLastDrive=e:\n[Other]\nLastDrive=z\n"));
    IniSettingsFile store(folder.path());
    // The order here differs from the file's on purpose: existing keys keep their places whatever
    // the order of the request. LastDrive under [Other] must stay "z".
    const QList<SettingValue> values{{"LastDrive", "c:"}, {"LastFolder", "C:\\Music"}, {"FileType", "x"}};
    QCOMPARE(store.store(application, section, values), Result<>());
    // The changed line in its place, the new key after the section's last line, the same value as written.
    QCOMPARE(contentOf(folder.filePath("Peltomark.conf")),
             QByteArray(
                 "[Quorvane]\nFileType = x ; as typed\nLastDrive=c:\nLastFolder=C:\\\\Music\n[Other]\nLastDrive=z\n"));
    // Answers come in the order asked for, not the file's, and an absent key keeps its place as
    // nullopt, so that callers can go by position.
    const QList<std::optional<QString>> read =
        store.read(application, section, {"FileType", "Key", "LastFolder", "LastDrive"});
    QCOMPARE(read, (QList<std::optional<QString>>{"x", std::nullopt, "C:\\Music", "c:"}));
}

void TestSettingsStore::agreesWithQSettings()
{
    // Hand-edited files made of the pieces that matter to the format: sections twice, keys twice,
    // comments, quotes, commas, escapes, blanks. The store reads each key as QSettings does, and
    // after it stores one, QSettings reads that value and every other key as before.
    const QStringList sections{"[Quorvane]", "[Other]", "[General]", "[Quorvane] ; again"};
    // The last entry is LastDrive with blanks around it, which both readers have to take as the
    // same key.
    const QStringList keys{"FileType", "LastDrive", "LastFolder", "Key", "  LastDrive "};
    const QStringList pieces{"a", " ",  "\"",     ",", ";",  "\\\\", "\\n", "\\x41",
                             "@", "@@", "\u00e9", "=", "\\", "\t",   "x y"};
    const QStringList stored{"c:", " *.mp3", "C:\\Music, old", "a;b=c", "@x", QStringLiteral("e\u0301\u200b"), ""};
    int compared = 0;
    // QV_PROPERTY_ROUNDS runs more, as for the batch property test.
    const quint32 rounds = qEnvironmentVariableIsSet("QV_PROPERTY_ROUNDS")
                               ? quint32(qEnvironmentVariableIntValue("QV_PROPERTY_ROUNDS"))
                               : 300;
    for (quint32 seed = 1; seed <= rounds; ++seed) {
        // The seed alone decides the file and the value stored, so the seed in a failure message
        // is enough to repeat that case.
        QRandomGenerator dice(seed);
        const auto pick = [&](const QStringList& from) { return from.at(int(dice.bounded(quint32(from.size())))); };
        QString text;
        // One to eight lines: on average a fifth are headers, a fifth comments and the rest key
        // lines with up to three pieces as the value. Key lines may come before any header, and a
        // lone quote may run on over the lines after it.
        for (int line = 0, lines = 1 + int(dice.bounded(8u)); line < lines; ++line) {
            switch (dice.bounded(5u)) {
            case 0:
                text += pick(sections);
                break;
            case 1:
                text += QStringLiteral("; note");
                break;
            default: {
                QString value;
                for (int i = 0, n = int(dice.bounded(4u)); i < n; ++i)
                    value += pick(pieces);
                text += pick(keys) + QLatin1Char('=') + value;
            }
            }
            text += QLatin1Char('\n');
        }
        QTemporaryDir folder;
        const QString file = folder.filePath("Peltomark.conf");
        QVERIFY(writeFile(file, text.toUtf8()));
        const QString context = QStringLiteral("seed %1:\n%2").arg(seed).arg(text);

        QSettings before(file, QSettings::IniFormat);
        QMap<QString, QVariant> values;
        // Everything is copied out before the store touches the file; these values are what both
        // later comparisons are measured against.
        for (const QString& k : before.allKeys())
            values.insert(k, before.value(k));
        // Files that QSettings itself finds faulty give nothing to compare with, so they are
        // skipped and not counted.
        if (before.status() != QSettings::NoError)
            continue;
        IniSettingsFile store(folder.path());
        for (const QString key : {"FileType", "LastDrive", "LastFolder"}) {
            const QVariant expected = values.value(section + '/' + key);
            // QSettings splits a value at unquoted commas, while the store gives one string with
            // the items joined by comma and blank. For a,x y QSettings has the list "a" and "x y",
            // and the store has to read "a, x y".
            const QString want = expected.typeId() == QMetaType::QStringList
                                     ? expected.toStringList().join(QStringLiteral(", "))
                                     : (expected.isValid() ? expected.toString() : QStringLiteral("<none>"));
            const QString got = readOne(store, application, section, key, "<none>");
            QVERIFY2(got == want, qPrintable(context + " key " + key + ": [" + got + "] QSettings [" + want + "]"));
        }

        const QString key = pick({"FileType", "LastDrive", "LastFolder"});
        const QString value = pick(stored);
        if (const Result<> stored = storeOne(store, application, section, key, value); !stored) {
            // Refused only as damaged (a quote never closed), and then kept as it was.
            QVERIFY2(stored.error().description.endsWith(QStringLiteral("is damaged)")), qPrintable(context));
            QCOMPARE(contentOf(file), text.toUtf8());
            continue;
        }
        // A new path: QSettings keeps what it read of a file for the rest of the process.
        QVERIFY(QFile::rename(file, folder.filePath("after.conf")));
        QSettings after(folder.filePath("after.conf"), QSettings::IniFormat);
        // Replaces the key or adds it, so the single comparison of the maps below checks the new
        // value and also that no other key was changed, lost or added.
        values.insert(section + '/' + key, value);
        QMap<QString, QVariant> read;
        for (const QString& k : after.allKeys())
            read.insert(k, after.value(k));
        QVERIFY2(read == values, qPrintable(context + " stored " + key + "=" + value));
        ++compared;
    }
    // Guards against a test that passes because nearly every round was skipped or refused: with
    // 300 rounds more than 150 must have gone all the way through.
    QVERIFY2(compared > int(rounds) / 2, qPrintable(QString::number(compared))); // most files are sound
}

void TestSettingsStore::pipeIsNeitherOpenedNorReplaced()
{
    // Reading a pipe would wait for ever for a writer; it reads as absent, and storing is refused.
    QTemporaryDir folder;
    WatchedPipe pipe(folder.filePath("Peltomark.conf"));
    QVERIFY(pipe.created());
    IniSettingsFile store(folder.path());
    QCOMPARE(readOne(store, application, section, "FileType", "Mp3"), QStringLiteral("Mp3"));
    const Result<> stored = storeOne(store, application, section, "FileType", "*.mp3");
    QVERIFY(!stored);
    QCOMPARE(stored.error().number, 75);
    QCOMPARE(stored.error().description, QStringLiteral("Path/File access error (") +
                                             folder.filePath("Peltomark.conf") +
                                             QStringLiteral(" is not a regular file)"));
    QVERIFY(!pipe.wasOpened());
    struct stat status;
    // lstat looks at the entry without opening it. The name must still belong to a pipe, not to a
    // regular file put in its place.
    QVERIFY(::lstat(QFile::encodeName(folder.filePath("Peltomark.conf")).constData(), &status) == 0 &&
            S_ISFIFO(status.st_mode));
    // QDir::System makes the listing include pipes, which it would otherwise leave out.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Peltomark.conf"});
}

void TestSettingsStore::reportShowsTheFileNameFaithfully()
{
    // A folder whose name holds an override and a no-break space: the report names it with both
    // visible.
    QTemporaryDir temporary;
    const QString where = temporary.filePath(QStringLiteral("gnittes\u202e\u00a0"));
    // A folder in the settings file's place is the simplest way to make the store fail with a
    // report that contains the path.
    QVERIFY(QDir().mkpath(where + QStringLiteral("/Peltomark.conf")));
    const Result<> stored = storeOne(IniSettingsFile(where), application, section, "LastDrive", "c:");
    QVERIFY(!stored);
    QCOMPARE(stored.error().description, QStringLiteral("Path/File access error (") + temporary.path() +
                                             QStringLiteral("/gnittes<U+202E><U+00A0>/Peltomark.conf is a folder)"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
