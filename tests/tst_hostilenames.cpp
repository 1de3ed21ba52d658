// SPDX-License-Identifier: GPL-3.0-or-later

// Names that could make the program act on another file than the one it shows: host names the
// drive-letter form cannot carry, names with odd characters or at the length limit, links, and
// batch inputs that put separators or too many bytes into a new name. Real files throughout.
#include "DirListBox.h"
#include "FileListBox.h"
#include "Form2.h"
#include "MainWindowFixture.h"
#include "NamingOracle.h"
#include "ResultText.h"
#include "Settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString folder = QStringLiteral("Work/Folder");

QByteArray hostBytes(const TestDrive& drive, const QByteArray& relative)
{
    return QFile::encodeName(drive.hostRoot()) + '/' + relative;
}

// A file under a raw byte name, which QString could not even spell for some of them.
bool createRaw(const TestDrive& drive, const QByteArray& relative, const QByteArray& content)
{
    const int fd = ::open(hostBytes(drive, relative).constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

// Clears the drive by raw names before its temporary folder goes; declared after the fixture.
struct RawCleanup {
    const TestDrive& drive;
    ~RawCleanup() { removeAllBelow(drive.hostRoot()); }
};

// The report's description, or "" when the batch showed none.
QString reported(const MainWindowFixture& fixture)
{
    for (const auto& box : fixture.env.messages.shown()) {
        if (box.title == QLatin1String("QuorVane - Error"))
            return box.prompt.section(QChar(13), 6, 6).mid(QStringLiteral("5. Error : ").size());
    }
    return QString();
}

QString pathIn(const QString& relativeFolder, const QString& name)
{
    return TestDrive::drivePath(relativeFolder) + QLatin1Char('\\') + name;
}

// The model's prediction of renaming every listed entry of `folder` in list order, up to the
// first failure, which it returns.
Result<> predictBatch(DriveModel& model, const QStringList& entries, Method method, const MethodInputs& inputs)
{
    for (const QString& entry : entries) {
        const Result<> renamed =
            model.rename(pathIn(folder, entry), pathIn(folder, predictedName(method, entry, inputs)));
        if (!renamed)
            return renamed;
    }
    return {};
}

// A window on the folder holding `names`, each file holding its own name.
struct NamedFilesFixture : MainWindowFixture {
    DriveSnapshot before; // drive C as it was before the start

    // False when a file cannot be made, or the window does not come up on the folder with an
    // entry for every name.
    [[nodiscard]] bool startOn(const QStringList& names, const QString& filter)
    {
        for (const QString& name : names) {
            if (!env.drive.createFile(folder + QLatin1Char('/') + name, name.toUtf8())) {
                qWarning("%s cannot be made", qPrintable(readableName(name)));
                return false;
            }
        }
        before = snapshot();
        if (!startIn(folder, filter))
            return false;
        if (form().File1->count() == names.size())
            return true;
        qWarning("%d entries listed for %d names", int(form().File1->count()), int(names.size()));
        return false;
    }
};

QString listing(const QStringList& names)
{
    QStringList shown;
    for (const QString& name : names)
        shown << readableName(name);
    return shown.join(QStringLiteral(" | "));
}
} // namespace

class TestHostileNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTheOraclesLocale(); }
    void cleanup();
    void uncarriedNamesAreNeitherListedNorTouched_data();
    void uncarriedNamesAreNeitherListedNorTouched();
    void carriedOddNamesRenamedExactly_data();
    void carriedOddNamesRenamedExactly();
    void newNameTooLongStopsTheBatch_data();
    void newNameTooLongStopsTheBatch();
    void separatorsInTheNewNameStayOnTheDrive_data();
    void separatorsInTheNewNameStayOnTheDrive();
    void neverAboveTheDriveRoot();
    void namesTheHostCannotTakeAreRefused_data();
    void namesTheHostCannotTakeAreRefused();
    void dialogOnOddNames_data();
    void dialogOnOddNames();
    void linksAreActedOnThemselves();
    void deleteTakesOnlyTheShownLookAlike();
};

void TestHostileNames::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

void TestHostileNames::uncarriedNamesAreNeitherListedNorTouched_data()
{
    QTest::addColumn<QList<QByteArray>>("raw"); // host names in the folder
    QTest::addColumn<QStringList>("listed");    // what the list must show, in its order

    // Listing "a\b.mp3" would make the program act on a\b.mp3, the file b.mp3 in folder a.
    QTest::newRow("backslash") << QList<QByteArray>{"a\\b.mp3", "c.mp3"} << QStringList{"c.mp3"};
    // Bytes that are no UTF-8 decode to U+FFFD, the name of another file that may exist.
    QTest::newRow("invalid bytes beside U+FFFD")
        << QList<QByteArray>{"\xff.mp3", "\xef\xbf\xbd.mp3"} << QStringList{QStringLiteral("\ufffd.mp3")};
    QTest::newRow("latin-1 beside utf-8")
        << QList<QByteArray>{"caf\xe9.mp3", "caf\xc3\xa9.mp3"} << QStringList{QStringLiteral("caf\u00e9.mp3")};
    QTest::newRow("overlong encoding of /")
        << QList<QByteArray>{"x\xc0\xaf.mp3", "x.mp3"} << QStringList{QStringLiteral("x.mp3")};
    QTest::newRow("encoded surrogate") << QList<QByteArray>{"s\xed\xa0\x80.mp3", "s.mp3"}
                                       << QStringList{QStringLiteral("s.mp3")};
}

void TestHostileNames::uncarriedNamesAreNeitherListedNorTouched()
{
    QFETCH(QList<QByteArray>, raw);
    QFETCH(QStringList, listed);
    MainWindowFixture fixture;
    RawCleanup cleanup{fixture.env.drive};
    QVERIFY(fixture.env.drive.createFolder(folder));
    QVERIFY(fixture.env.drive.createFiles({folder + "/a/b.mp3"})); // what a stray "a\b.mp3" would reach
    for (const QByteArray& name : raw)
        QVERIFY(createRaw(fixture.env.drive, folder.toUtf8() + '/' + name, "content of " + name));
    const DriveSnapshot before = fixture.snapshot();
    QVERIFY(fixture.startIn(folder, QStringLiteral(" *.mp3")));
    QCOMPARE(fixture.entries(), listed);

    // Upper case over every entry touches the listed files alone, under their exact names.
    DriveModel model(before);
    QCOMPARE(predictBatch(model, listed, Method::Upper, {}), Result<>());
    QVERIFY(fixture.runBatch(Method::Upper, {}, false));
    QCOMPARE(reported(fixture), QString());
    QVERIFY(fixture.driveIs(model.state()));
    const DriveSnapshot after = fixture.snapshot();
    for (const QByteArray& name : raw) {
        if (!listed.contains(QString::fromUtf8(name)))
            QCOMPARE(after.entries.at(folder.toUtf8() + '/' + name).content, "content of " + name);
    }
    fixture.form().close();
}

void TestHostileNames::carriedOddNamesRenamedExactly_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("from"); // Replace only
    QTest::addColumn<QString>("to");

    const QString longest = QString(251, QLatin1Char('x')) + QStringLiteral(".mp3"); // 255 bytes
    const QString longestWide = QString(125, QChar(0xe9)) + QStringLiteral("a.mp3"); // 255 bytes in UTF-8
    // Names on disk with characters a drive-letter system refuses stay usable: renamed to good ones.
    QTest::newRow("newline") << QStringList{"line\nbreak.mp3", "two\nlines\n.mp3", "plain.mp3"} << int(Method::Replace)
                             << ""
                             << "\n"
                             << "_";
    QTest::newRow("carriage return") << QStringList{"carriage\rreturn.mp3", "\r.mp3"} << int(Method::Replace) << ""
                                     << "\r"
                                     << "-";
    QTest::newRow("tab") << QStringList{"tab\tbed.mp3", "tab.mp3"} << int(Method::Replace) << ""
                         << "\t"
                         << " ";
    QTest::newRow("leading dashes") << QStringList{"-rf.mp3", "--help.mp3", "-"} << int(Method::Prefix) << "-"
                                    << ""
                                    << "";
    QTest::newRow("wildcards in names") << QStringList{"*.mp3", "a*b.mp3", "[a].mp3", "a.mp3"} << int(Method::Replace)
                                        << ""
                                        << "*"
                                        << "x";
    QTest::newRow("question marks") << QStringList{"?.mp3", "[?].mp3"} << int(Method::Replace) << ""
                                    << "?"
                                    << "q";
    QTest::newRow("colon and drive-like names")
        << QStringList{"c:x.mp3", "C:.mp3", "..mp3", "....mp3"} << int(Method::Replace) << ""
        << ":"
        << "-";
    QTest::newRow("255 bytes, unchanged length") << QStringList{longest, longestWide} << int(Method::Upper) << ""
                                                 << ""
                                                 << "";
    QTest::newRow("printf and shell characters")
        << QStringList{"%S%N.MP3", "$(RM).mp3", "A;B.mp3", "'Q'.mp3"} << int(Method::Lower) << ""
        << ""
        << "";
    QTest::newRow("double quotes") << QStringList{"\"dq\".mp3", "a\"b.mp3"} << int(Method::Replace) << ""
                                   << "\""
                                   << "'";
    QTest::newRow("blanks around") << QStringList{" lead.mp3", "trail .mp3", "trail.mp3 ", "  .mp3"}
                                   << int(Method::Upper) << ""
                                   << ""
                                   << "";
}

void TestHostileNames::carriedOddNamesRenamedExactly()
{
    QFETCH(QStringList, names);
    QFETCH(int, method);
    QFETCH(QString, prefix);
    QFETCH(QString, from);
    QFETCH(QString, to);
    NamedFilesFixture fixture;
    // Every name, with an extension the prefix method can work with.
    QVERIFY(fixture.startOn(names, QStringLiteral("*;*.mp3")));
    QStringList listed = fixture.entries();
    QStringList expectedListed = names;
    std::sort(listed.begin(), listed.end());
    std::sort(expectedListed.begin(), expectedListed.end());
    QCOMPARE(listing(listed), listing(expectedListed));

    DriveModel model(fixture.before);
    const MethodInputs inputs{prefix, from, to};
    QCOMPARE(predictBatch(model, fixture.entries(), Method(method), inputs), Result<>());
    QVERIFY(fixture.runBatch(Method(method), inputs, false));
    QCOMPARE(reported(fixture), QString());
    QVERIFY(fixture.driveIs(model.state()));
    QCOMPARE(fixture.snapshot().fileContents(), fixture.before.fileContents());
    fixture.form().close();
}

void TestHostileNames::newNameTooLongStopsTheBatch_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("renamedFirst"); // entries renamed before the one that fails

    QTest::newRow("prefix past 255 bytes")
        << QStringList{"a.mp3", QString(250, QLatin1Char('b')) + ".mp3", "c.mp3"} << int(Method::Prefix) << "12" << 1;
    // U+0250 is two bytes in UTF-8, its upper case U+2C6F three: the same name grows.
    QTest::newRow("upper case grows the bytes")
        << QStringList{QString(125, QChar(0x250)) + ".mp3"} << int(Method::Upper) << "" << 0;
}

void TestHostileNames::newNameTooLongStopsTheBatch()
{
    QFETCH(QStringList, names);
    QFETCH(int, method);
    QFETCH(QString, prefix);
    QFETCH(int, renamedFirst);
    NamedFilesFixture fixture;
    QVERIFY(fixture.startOn(names, QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    DriveModel model(fixture.before);
    QCOMPARE(errorNumberOf(predictBatch(model, fixture.entries(), Method(method), {prefix, {}, {}})), 52);
    const QString labelBefore = form.Label4->text();

    QVERIFY(fixture.runBatch(Method(method), {prefix, {}, {}}, true));
    QCOMPARE(reported(fixture), QStringLiteral("Bad file name or number"));
    QCOMPARE(form.Label4->text(), renamedFirst > 0 ? QString::number(renamedFirst) : labelBefore);
    QVERIFY(fixture.driveIs(model.state()));
    form.close();
}

void TestHostileNames::separatorsInTheNewNameStayOnTheDrive_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("to"); // the replacement of "." under the replace method
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("afterwards"); // where song.mp3's content is then, by host path

    // A new path in another folder of the same drive moves the file there; none replaces one.
    QTest::newRow("into a subfolder") << int(Method::Prefix) << "sub\\"
                                      << ""
                                      << "" << QStringList{folder + "/sub/song.mp3"};
    QTest::newRow("forward slash") << int(Method::Prefix) << "sub/"
                                   << ""
                                   << "" << QStringList{folder + "/sub/song.mp3"};
    QTest::newRow("up one folder") << int(Method::Prefix) << "..\\"
                                   << ""
                                   << "" << QStringList{"Work/song.mp3"};
    QTest::newRow("into the sibling, name taken") << int(Method::Prefix) << "..\\Sibling\\"
                                                  << ""
                                                  << "File already exists" << QStringList{folder + "/song.mp3"};
    QTest::newRow("folder missing") << int(Method::Prefix) << "nowhere\\"
                                    << ""
                                    << "Path not found" << QStringList{folder + "/song.mp3"};
    QTest::newRow("drive written inside") << int(Method::Prefix) << "C:\\"
                                          << ""
                                          << "Path not found" << QStringList{folder + "/song.mp3"};
    QTest::newRow("host path inside") << int(Method::Prefix) << "/tmp/"
                                      << ""
                                      << "Path not found" << QStringList{folder + "/song.mp3"};
    QTest::newRow("separator alone is the same path") << int(Method::Prefix) << "\\"
                                                      << ""
                                                      << "" << QStringList{folder + "/song.mp3"};
    QTest::newRow("dot made a separator, folder missing") << int(Method::Replace) << ""
                                                          << "\\"
                                                          << "Path not found" << QStringList{folder + "/song.mp3"};
    QTest::newRow("dot made a slash into a folder song") << int(Method::Replace) << ""
                                                         << "/"
                                                         << "" << QStringList{folder + "/song/mp3"};
}

void TestHostileNames::separatorsInTheNewNameStayOnTheDrive()
{
    QFETCH(int, method);
    QFETCH(QString, prefix);
    QFETCH(QString, to);
    QFETCH(QString, error);
    QFETCH(QStringList, afterwards);
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFile(folder + "/song.mp3", "the song"));
    QVERIFY(fixture.env.drive.createFile("Work/Sibling/song.mp3", "the sibling's song"));
    QVERIFY(fixture.env.drive.createFolder(folder + "/sub"));
    if (QTest::currentDataTag() == QLatin1String("dot made a slash into a folder song"))
        QVERIFY(fixture.env.drive.createFolder(folder + "/song"));
    const DriveSnapshot before = fixture.snapshot();
    QVERIFY(fixture.startIn(folder, QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    QCOMPARE(fixture.entries(), QStringList{"song.mp3"});
    const QString labelBefore = form.Label4->text();
    QVERIFY(fixture.runBatch(Method(method), {prefix, QStringLiteral("."), to}, !error.isEmpty()));
    QCOMPARE(reported(fixture), error);
    // A failure at the only entry leaves the count as it was.
    QCOMPARE(form.Label4->text(), error.isEmpty() ? QStringLiteral("1") : labelBefore);

    // The song is where the new path put it, the sibling's song untouched, nothing else changed.
    const DriveSnapshot after = fixture.snapshot();
    QCOMPARE(fixture.env.drive.content(afterwards.first()), QByteArray("the song"));
    QCOMPARE(fixture.env.drive.content("Work/Sibling/song.mp3"), QByteArray("the sibling's song"));
    QCOMPARE(after.fileContents(), before.fileContents());
    DriveModel model(before);
    // The model fails the rename for the same reason the program reported.
    const Result<> predicted = model.rename(
        pathIn(folder, "song.mp3"), pathIn(folder, predictedName(Method(method), "song.mp3", {prefix, ".", to})));
    QCOMPARE(predicted.ok() ? QString() : predicted.error().description, error);
    QVERIFY2(after == model.state(), qPrintable(model.state().difference(after)));
    form.close();
}

void TestHostileNames::neverAboveTheDriveRoot()
{
    // ".." past the drive's root stays at the root: the file lands in the drive's root folder, not
    // in the host folder that holds the drive.
    MainWindowFixture fixture;
    const QString unique = QStringLiteral("qv-escape-%1.mp3").arg(QCoreApplication::applicationPid());
    QVERIFY(fixture.env.drive.createFile(folder + QLatin1Char('/') + unique, "escapee"));
    const QString hostParent = QFileInfo(fixture.env.drive.hostRoot()).absolutePath();
    QVERIFY(!QFileInfo::exists(hostParent + QLatin1Char('/') + unique));
    QVERIFY(fixture.startIn(folder, QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    QVERIFY(fixture.runBatch(Method::Prefix, {QStringLiteral("..\\..\\..\\..\\..\\"), {}, {}}, false));
    QCOMPARE(reported(fixture), QString());
    QCOMPARE(fixture.env.drive.content(unique), QByteArray("escapee"));
    QVERIFY(!QFileInfo::exists(hostParent + QLatin1Char('/') + unique));
    QVERIFY(!QFileInfo::exists(hostParent + QStringLiteral("/../") + unique));
    form.close();
}

void TestHostileNames::namesTheHostCannotTakeAreRefused_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    // The replace method works on UTF-16 code units: the first unit of an emoji is half of it.
    // A new name holding half a pair has no UTF-8 form; written anyway it would come out as
    // U+FFFD, the name of another possible file, instead of the name the rule gave.
    QTest::newRow("half an emoji put in") << QStringList{"a_b.mp3"} << "_"
                                          << "\U0001F600";
    QTest::newRow("half an emoji left") << QStringList{"x\U0001F600.mp3"} << "\U0001F600"
                                        << "y";
    QTest::newRow("U+FFFD file beside") << QStringList{"a_b.mp3", "a\ufffdb.mp3"} << "_"
                                        << "\U0001F600";
}

void TestHostileNames::namesTheHostCannotTakeAreRefused()
{
    QFETCH(QStringList, names);
    QFETCH(QString, from);
    QFETCH(QString, to);
    NamedFilesFixture fixture;
    QVERIFY(fixture.startOn(names, QStringLiteral(" *.mp3")));
    QVERIFY(fixture.runBatch(Method::Replace, {{}, from, to}, true));
    QCOMPARE(reported(fixture), QStringLiteral("Bad file name or number"));
    QVERIFY(fixture.driveIs(fixture.before));
    fixture.form().close();
}

void TestHostileNames::dialogOnOddNames_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("renamedTo"); // drive-relative; empty when the rename must fail
    QTest::addColumn<bool>("existsBox");

    QTest::newRow("newline name renamed") << "line\nbreak.mp3"
                                          << "fresh.mp3" << folder + "/fresh.mp3" << false;
    QTest::newRow("newline name onto another") << "line\nbreak.mp3"
                                               << "plain.mp3"
                                               << "" << true;
    // No FAT, exFAT, NTFS or SMB volume can hold such a name: refused before anything changes.
    QTest::newRow("to a newline name") << "plain.mp3"
                                       << "new\nline.mp3"
                                       << "" << false;
    QTest::newRow("to a name with a star") << "plain.mp3"
                                           << "a*.mp3"
                                           << "" << false;
    QTest::newRow("dash name") << "-rf.mp3"
                               << "--.mp3" << folder + "/--.mp3" << false;
    QTest::newRow("NUL typed") << "plain.mp3" << QString("a") + QChar(0) + "b.mp3"
                               << "" << false;
    QTest::newRow("half an emoji typed") << "plain.mp3" << QString("a") + QChar(0xd83d) + ".mp3"
                                         << "" << false;
    QTest::newRow("256 bytes") << "plain.mp3" << QString(252, QLatin1Char('z')) + ".mp3"
                               << "" << false;
    QTest::newRow("onto the look-alike U+FFFD") << "plain.mp3"
                                                << "\ufffd.mp3"
                                                << "" << true;
    QTest::newRow("into the sibling folder") << "plain.mp3"
                                             << "..\\Sibling\\moved.mp3"
                                             << "Work/Sibling/moved.mp3" << false;
    QTest::newRow("onto the sibling's file") << "plain.mp3"
                                             << "..\\Sibling\\taken.mp3"
                                             << "" << true;
}

void TestHostileNames::dialogOnOddNames()
{
    QFETCH(QString, current);
    QFETCH(QString, typed);
    QFETCH(QString, renamedTo);
    QFETCH(bool, existsBox);
    MainWindowFixture fixture;
    RawCleanup cleanup{fixture.env.drive};
    for (const QString& name : {QStringLiteral("line\nbreak.mp3"), QStringLiteral("plain.mp3"),
                                QStringLiteral("-rf.mp3"), QStringLiteral("\ufffd.mp3")})
        QVERIFY(fixture.env.drive.createFile(folder + QLatin1Char('/') + name, name.toUtf8()));
    QVERIFY(createRaw(fixture.env.drive, folder.toUtf8() + "/\xff.mp3", "invalid bytes"));
    QVERIFY(fixture.env.drive.createFile("Work/Sibling/taken.mp3", "taken"));
    const DriveSnapshot before = fixture.snapshot();
    QVERIFY(fixture.startIn(folder, QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    QCOMPARE(form.File1->count(), 4);

    Form2* opened = fixture.openRenameDialog(current);

    QVERIFY(opened);

    Form2& dialog = *opened;
    // As the list shows it: a newline as its code.
    QCOMPARE(dialog.Text1->text(), QString(current).replace(QLatin1Char('\n'), QLatin1String("<U+000A>")));
    dialog.Text1->setText(typed);
    QCOMPARE(dialog.Text1->text(), typed); // the box keeps every character
    if (existsBox)
        fixture.env.messages.expect(MessageBox::Ok);
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    QCOMPARE(fixture.env.messages.pending(), 0);
    QCOMPARE(fixture.env.messages.shown().size(), existsBox ? 1 : 0);

    const DriveSnapshot after = fixture.snapshot();
    DriveSnapshot expected = before;
    if (!renamedTo.isEmpty()) {
        expected.entries[renamedTo.toUtf8()] = expected.entries.at((folder + QLatin1Char('/') + current).toUtf8());
        expected.entries.erase((folder + QLatin1Char('/') + current).toUtf8());
    }
    QVERIFY2(after == expected, qPrintable(expected.difference(after)));
    QCOMPARE(form.form2Exists(), renamedTo.isEmpty());
    form.close();
}

void TestHostileNames::linksAreActedOnThemselves()
{
    // Rename and delete act on a link, never on the file it leads to, wherever that lies.
    MainWindowFixture fixture;
    QTemporaryDir elsewhere;
    QVERIFY(QFile(elsewhere.filePath("outside.mp3")).open(QIODevice::WriteOnly));
    QVERIFY(fixture.env.drive.createFile("Work/Sibling/target.mp3", "target"));
    QVERIFY(fixture.env.drive.createFile(folder + "/plain.mp3", "plain"));
    const QByteArray base = hostBytes(fixture.env.drive, folder.toUtf8()) + '/';
    const auto link = [&](const QByteArray& target, const char* name) {
        return ::symlink(target.constData(), (base + name).constData()) == 0;
    };
    QVERIFY(link("../Sibling/target.mp3", "near.mp3"));
    QVERIFY(link(QFile::encodeName(elsewhere.filePath("outside.mp3")), "far.mp3"));
    QVERIFY(link("missing.mp3", "dangling.mp3"));
    QVERIFY(link("../Sibling", "folder.mp3"));
    QCOMPARE(::mkfifo((base + "pipe.mp3").constData(), 0644), 0);
    const DriveSnapshot before = fixture.snapshot();
    QVERIFY(fixture.startIn(folder, QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    QCOMPARE(fixture.entries(), (QStringList{"far.mp3", "near.mp3", "plain.mp3"}));

    QVERIFY(fixture.runBatch(Method::Upper, {}, false));
    QCOMPARE(reported(fixture), QString());
    DriveModel model(before);
    QCOMPARE(predictBatch(model, {"far.mp3", "near.mp3", "plain.mp3"}, Method::Upper, {}), Result<>());
    DriveSnapshot after = fixture.snapshot();
    QVERIFY2(after == model.state(), qPrintable(model.state().difference(after)));
    QCOMPARE(QFileInfo(elsewhere.filePath("outside.mp3")).size(), 0);
    QVERIFY(QFileInfo::exists(elsewhere.filePath("outside.mp3")));

    QVERIFY(fixture.clickEntry(QStringLiteral("FAR.MP3")));
    fixture.env.messages.expect(MessageBox::Yes);
    form.Delete->trigger();
    QVERIFY(QFileInfo::exists(elsewhere.filePath("outside.mp3")));
    QCOMPARE(fixture.entries(), (QStringList{"NEAR.MP3", "PLAIN.MP3"}));
    after = fixture.snapshot();
    QCOMPARE(model.remove(pathIn(folder, "FAR.MP3")), Result<>());
    QVERIFY2(after == model.state(), qPrintable(model.state().difference(after)));
    form.close();
}

void TestHostileNames::deleteTakesOnlyTheShownLookAlike()
{
    // "\xff.mp3" is not listed; its look-alike "\ufffd.mp3" is, and only it may go.
    MainWindowFixture fixture;
    RawCleanup cleanup{fixture.env.drive};
    QVERIFY(fixture.env.drive.createFolder(folder));
    QVERIFY(createRaw(fixture.env.drive, folder.toUtf8() + "/\xff.mp3", "invalid bytes"));
    QVERIFY(createRaw(fixture.env.drive, folder.toUtf8() + "/\xef\xbf\xbd.mp3", "look-alike"));
    QVERIFY(createRaw(fixture.env.drive, folder.toUtf8() + "/a\\b.mp3", "backslash"));
    QVERIFY(fixture.env.drive.createFile(folder + "/a/b.mp3", "inner"));
    QVERIFY(fixture.startIn(folder, QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    QCOMPARE(fixture.entries(), QStringList{QStringLiteral("\ufffd.mp3")});
    QVERIFY(fixture.clickEntry(QStringLiteral("\ufffd.mp3")));
    fixture.env.messages.expect(MessageBox::Yes);
    form.Delete->trigger();
    const DriveSnapshot after = fixture.snapshot();
    const QByteArray base = folder.toUtf8() + '/';
    QVERIFY(!after.entries.count(base + "\xef\xbf\xbd.mp3"));
    QCOMPARE(after.entries.at(base + "\xff.mp3").content, QByteArray("invalid bytes"));
    QCOMPARE(after.entries.at(base + "a\\b.mp3").content, QByteArray("backslash"));
    QCOMPARE(after.entries.at(base + "a/b.mp3").content, QByteArray("inner"));
    QCOMPARE(form.File1->count(), 0);
    form.close();
}

QTEST_MAIN(TestHostileNames)
#include "tst_hostilenames.moc"
