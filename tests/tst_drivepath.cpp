// SPDX-License-Identifier: GPL-3.0-or-later

#include "DrivePath.h"

#include <QRandomGenerator>
#include <QtTest>

// Checks the drive path parser, the lookup of a drive letter and the steps from a path to its
// parent and children. Tests with a _data partner run once per row of the table which that partner
// fills, so a new case is a new row. The tests share no state and may run in any order. The last
// one feeds the parser random texts and checks rules that hold for any result, where the tables
// check exact answers.
class TestDrivePath : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void notAPath_data();
    void notAPath();
    void driveLetter_data();
    void driveLetter();
    void neighbours_data();
    void neighbours();
    void randomTextsKeepTheInvariants();
};

void TestDrivePath::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("drive");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("canonical");

    // Stands for the root itself, which has a drive but no names below it.
    const QStringList none;
    QTest::newRow("root") << "C:\\" << QChar('C') << none << "C:\\";
    QTest::newRow("file") << "C:\\Music\\a.mp3" << QChar('C') << QStringList{"Music", "a.mp3"} << "C:\\Music\\a.mp3";
    // Only the drive letter is raised to upper case. Names keep their case because the host may
    // hold both A.Mp3 and a.mp3.
    QTest::newRow("lower-case letter, name case kept")
        << "d:\\music\\A.Mp3" << QChar('D') << QStringList{"music", "A.Mp3"} << "D:\\music\\A.Mp3";
    QTest::newRow("last letter") << "z:\\x" << QChar('Z') << QStringList{"x"} << "Z:\\x";
    QTest::newRow("doubled separator after root") << "C:\\\\a.mp3" << QChar('C') << QStringList{"a.mp3"} << "C:\\a.mp3";
    // A run of separators counts as one, so no empty name gets into the parts.
    QTest::newRow("runs of separators") << "C:\\\\\\Music\\\\\\a.mp3" << QChar('C') << QStringList{"Music", "a.mp3"}
                                        << "C:\\Music\\a.mp3";
    QTest::newRow("slash separates") << "C:/Music/a.mp3" << QChar('C') << QStringList{"Music", "a.mp3"}
                                     << "C:\\Music\\a.mp3";
    QTest::newRow("mixed separators") << "C:/\\Music\\/a.mp3" << QChar('C') << QStringList{"Music", "a.mp3"}
                                      << "C:\\Music\\a.mp3";
    QTest::newRow("trailing separator") << "C:\\Music\\" << QChar('C') << QStringList{"Music"} << "C:\\Music";
    QTest::newRow("dot") << "C:\\.\\Music\\.\\a" << QChar('C') << QStringList{"Music", "a"} << "C:\\Music\\a";
    QTest::newRow("dot dot") << "C:\\Music\\Old\\..\\a" << QChar('C') << QStringList{"Music", "a"} << "C:\\Music\\a";
    QTest::newRow("dot dot at root stays") << "C:\\..\\..\\a" << QChar('C') << QStringList{"a"} << "C:\\a";
    // The names a and b are entered, the first two ".." take them off again, and the other two
    // find nothing left to remove and are dropped.
    QTest::newRow("dot dot to root") << "C:\\a\\b\\..\\..\\..\\.." << QChar('C') << none << "C:\\";
    QTest::newRow("only dot dot") << "C:\\.." << QChar('C') << none << "C:\\";
    // The first ".." is dropped at the root, x is entered and taken off again, the next ".." is
    // dropped too, and y is what remains.
    QTest::newRow("dot dot then descend") << "C:\\..\\x\\..\\..\\y" << QChar('C') << QStringList{"y"} << "C:\\y";
    // Only names that are exactly "." or ".." are steps; a longer name that begins with dots is
    // kept.
    QTest::newRow("three dots are a name")
        << "C:\\...\\..a" << QChar('C') << QStringList{"...", "..a"} << "C:\\...\\..a";
    QTest::newRow("blanks kept") << "C:\\ a \\b " << QChar('C') << QStringList{" a ", "b "} << "C:\\ a \\b ";
    // The colon has a meaning only right after the drive letter.
    QTest::newRow("colon inside a name") << "C:\\a:b" << QChar('C') << QStringList{"a:b"} << "C:\\a:b";
    QTest::newRow("non-ASCII") << QString::fromUtf8("C:\\Été\\ß.mp3") << QChar('C')
                               << QStringList{QString::fromUtf8("Été"), QString::fromUtf8("ß.mp3")}
                               << QString::fromUtf8("C:\\Été\\ß.mp3");
}

void TestDrivePath::parse()
{
    QFETCH(QString, text);
    QFETCH(QChar, drive);
    QFETCH(QStringList, parts);
    QFETCH(QString, canonical);

    const std::optional<DrivePath> path = parseDrivePath(text);
    // QVERIFY leaves the function when it fails, so the lines below may dereference the result.
    QVERIFY(path);
    QCOMPARE(path->drive, drive);
    QCOMPARE(path->parts, parts);
    QCOMPARE(path->text(), canonical);
    // The canonical text has to be a fixed point. Both sides are optionals, so a text that no
    // longer parses fails here as well.
    QCOMPARE(parseDrivePath(path->text()), path);
}

void TestDrivePath::notAPath_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    // A letter and a colon alone are no path, as the separator is missing; driveLetterOf() takes
    // the same text.
    QTest::newRow("drive text") << "c:";
    QTest::newRow("drive text with label") << "c: [label]";
    // Without a separator after the colon the text is refused, not read as C:\Music.
    QTest::newRow("drive-relative") << "c:Music";
    QTest::newRow("no colon") << "C\\Music";
    QTest::newRow("no letter") << ":\\Music";
    QTest::newRow("two letters") << "CC:\\";
    QTest::newRow("host path") << "/home/ann";
    QTest::newRow("UNC") << "\\\\server\\share";
    QTest::newRow("digit") << "1:\\";
    // This row and the next three use the direct neighbours of A, Z, a and z in ASCII, to catch a
    // range check that is off by one.
    QTest::newRow("before A") << "@:\\";
    QTest::newRow("after Z") << "[:\\";
    QTest::newRow("before a") << "`:\\";
    QTest::newRow("after z") << "{:\\";
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("é:\\");
    // Unicode counts this character as a letter, so a check by QChar::isLetter() would let it
    // through.
    QTest::newRow("full-width letter") << QString::fromUtf8("Ｃ:\\");
    QTest::newRow("blank first") << " C:\\";
}

void TestDrivePath::notAPath()
{
    QFETCH(QString, text);
    QCOMPARE(parseDrivePath(text), std::nullopt);
}

void TestDrivePath::driveLetter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("letter"); // empty: none

    QTest::newRow("drive text") << "c:"
                                << "C";
    // Whatever follows the letter and colon is ignored, so the text shown for a drive can be
    // handed in with its label.
    QTest::newRow("drive text with label") << "d: [Backup]"
                                           << "D";
    QTest::newRow("path") << "C:\\Music"
                          << "C";
    // Here the colon may be missing; for parseDrivePath() it may not.
    QTest::newRow("lone letter") << "z"
                                 << "Z";
    QTest::newRow("upper A") << "A:"
                             << "A";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("digit") << "1:"
                           << "";
    QTest::newRow("before A") << "@:"
                              << "";
    QTest::newRow("after Z") << "[:"
                             << "";
    QTest::newRow("before a") << "`:"
                              << "";
    QTest::newRow("after z") << "{:"
                             << "";
    QTest::newRow("non-ASCII") << QString::fromUtf8("é:") << "";
    QTest::newRow("blank first") << " c:"
                                 << "";
}

void TestDrivePath::driveLetter()
{
    QFETCH(QString, text);
    QFETCH(QString, letter);

    const std::optional<QChar> found = driveLetterOf(text);
    if (letter.isEmpty()) {
        QCOMPARE(found, std::nullopt);
    } else {
        QVERIFY(found);
        QCOMPARE(*found, letter.at(0));
    }
}

// Texts built from the characters that matter to the parser: whatever comes in, a result keeps
// the promised form and survives its own text.
void TestDrivePath::neighbours_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("root");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("entry"); // what the file list hands on for the name

    QTest::newRow("in a root") << "C:\\"
                               << "a.mp3" << true << "C:\\"
                               << "C:\\a.mp3"
                               << "C:\\\\a.mp3";
    QTest::newRow("in a folder") << "C:\\Music"
                                 << "a.mp3" << false << "C:\\"
                                 << "C:\\Music\\a.mp3"
                                 << "C:\\Music\\a.mp3";
    QTest::newRow("two down, blanks kept") << "d:\\Music\\Rock"
                                           << " b c.mp3 " << false << "D:\\Music"
                                           << "D:\\Music\\Rock\\ b c.mp3 "
                                           << "D:\\Music\\Rock\\ b c.mp3 ";
    // No entry chosen: the name is empty and the path ends in a separator.
    QTest::newRow("no name in a root") << "C:\\"
                                       << "" << true << "C:\\"
                                       << "C:\\"
                                       << "C:\\\\";
    // The empty name still becomes a part, so the text ends in a separator, which parsing would
    // have dropped.
    QTest::newRow("no name in a folder") << "C:\\Music"
                                         << "" << false << "C:\\"
                                         << "C:\\Music\\"
                                         << "C:\\Music\\";
}

void TestDrivePath::neighbours()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, root);
    QFETCH(QString, parent);
    QFETCH(QString, child);
    QFETCH(QString, entry);
    const std::optional<DrivePath> path = parseDrivePath(folder);
    QVERIFY(path);
    QCOMPARE(path->isRoot(), root);
    QCOMPARE(path->parent().text(), parent);
    QCOMPARE(path->child(name).text(), child);
    QCOMPARE(path->entryText(name), entry);
    // A folder's entry has the folder as its parent, whatever the name.
    QCOMPARE(path->child(name).parent(), *path);
    QVERIFY(!path->child(name).isRoot());
}

void TestDrivePath::randomTextsKeepTheInvariants()
{
    // Separators and dots are listed twice to make them more frequent. The NUL and the lone
    // surrogate are characters that a QString can hold but ordinary text does not.
    const QString alphabet = QString::fromUtf8("Cc:\\\\//..a é") + QChar(0) + QChar(0xD800);
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    int parsed = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Most texts start like a path so that the parser gets past the prefix.
        if (random.bounded(4) != 0)
            text = QStringLiteral("C:\\");
        // From 0 to 23 characters, so the bare prefix and the empty text can come up too.
        const int length = random.bounded(24);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(int(alphabet.size())));

        const std::optional<DrivePath> path = parseDrivePath(text);
        if (!path)
            continue;
        ++parsed;
        // A text that parsed is not empty, so reading its first character is valid.
        QVERIFY2(path->drive == text.at(0).toUpper(), qPrintable(text));
        for (const QString& part : path->parts) {
            QVERIFY2(!part.isEmpty(), qPrintable(text));
            QVERIFY2(part != QLatin1String(".") && part != QLatin1String(".."), qPrintable(text));
            QVERIFY2(!part.contains(QLatin1Char('\\')) && !part.contains(QLatin1Char('/')), qPrintable(text));
        }
        const QString canonical = path->text();
        // A canonical text of three characters is a root such as C:\, the one form that ends in a
        // separator.
        QVERIFY2(canonical.size() == 3 || !canonical.endsWith(QLatin1Char('\\')), qPrintable(text));
        QVERIFY2(parseDrivePath(canonical) == path, qPrintable(text));
    }
    // Refused texts are skipped above, so a parser that refused everything would pass the loop.
    // About 15000 of the 20000 texts get the prefix, which leaves room above this limit.
    QVERIFY(parsed > 10000);
}

QTEST_GUILESS_MAIN(TestDrivePath)
#include "tst_drivepath.moc"
