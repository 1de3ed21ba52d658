// SPDX-License-Identifier: GPL-3.0-or-later

// The rules for one entry name: which refused characters a rename may not add, and the transit
// names a two-step rename holds a file under for a moment.
#include "EntryName.h"

#include <QtTest>

class TestEntryName : public QObject {
    Q_OBJECT
private slots:
    void addsRefusedCharacter_data();
    void addsRefusedCharacter();
    void transitNames_data();
    void transitNames();
    void transitNameCarriesItsName();
    void transitFolders();
};

void TestEntryName::addsRefusedCharacter_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("adds");

    QTest::newRow("plain names") << "a.mp3"
                                 << "b.mp3" << false;
    QTest::newRow("unchanged, with a colon") << "10:15 talk.mp3"
                                             << "10:15 talk.mp3" << false;
    QTest::newRow("case change, colon kept") << "b:c.mp3"
                                             << "B:C.MP3" << false;
    QTest::newRow("colon removed") << "a:b?.mp3"
                                   << "ab.mp3" << false;
    // Removing one of several counts as adding none: two colons become one.
    QTest::newRow("one of two removed") << "a::b.mp3"
                                        << "a:b.mp3" << false;
    // Position does not matter, only how many of each refused character the name holds.
    QTest::newRow("colon moved") << "a:b.mp3"
                                 << "ab:.mp3" << false;
    QTest::newRow("colon added") << "a.mp3"
                                 << "a:b.mp3" << true;
    // A character already in the old name can still be added: the colons go from one to two.
    QTest::newRow("a second colon") << "a:b.mp3"
                                    << "a:b:c.mp3" << true;
    // The total stays at one, yet this counts as adding, because each refused character is weighed
    // by itself: the pipe goes from none to one.
    QTest::newRow("colon for a pipe") << "a:b.mp3"
                                      << "a|b.mp3" << true;
    QTest::newRow("one kept, another added") << "a*b.mp3"
                                             << "a*b?.mp3" << true;
    QTest::newRow("tab kept") << "a\tb.mp3"
                              << "A\tB.mp3" << false;
    // Control characters are told apart too, so a newline is not covered by the tab it replaces.
    QTest::newRow("tab for a newline") << "a\tb.mp3"
                                       << "a\nb.mp3" << true;
    QTest::newRow("U+0001 added") << "a.mp3" << QString(QChar(1)) + "a.mp3" << true;
    QTest::newRow("DEL is no refused character") << "a.mp3"
                                                 << "a\u007f.mp3" << false;
    // Two rows for each printable refused character. For "*" they are "x*y.mp3" to "X*Y.MP3",
    // where nothing is added, and "xy.mp3" to "x*y.mp3", where one is.
    for (const char* c : {"*", "?", "\"", "<", ">", "|", ":"}) {
        const QString one = QStringLiteral("x%1y.mp3").arg(QLatin1String(c));
        QTest::newRow(qPrintable(QStringLiteral("%1 kept").arg(QLatin1String(c)))) << one << one.toUpper() << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 added").arg(QLatin1String(c)))) << "xy.mp3" << one << true;
    }
}

void TestEntryName::addsRefusedCharacter()
{
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(bool, adds);
    // The leading :: is needed because this slot has the name of the function under test; without
    // it the call would find the slot, which takes no arguments.
    QCOMPARE(::addsRefusedCharacter(oldName, newName), adds);
    // An unchanged name never adds one.
    QCOMPARE(::addsRefusedCharacter(newName, newName), false);
}

// The codes below are FNV-1a (32 bits) of "<attempt>~<carried>" in UTF-8, worked out apart from
// the program.
void TestEntryName::transitNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("carried"); // null for a name of no transit form

    QTest::newRow("first attempt") << "~qv-renaming-0-5de6682e~Song.mp3"
                                   << "Song.mp3";
    QTest::newRow("last attempt") << "~qv-renaming-15-d5f8d382~song.MP3"
                                  << "song.MP3";
    QTest::newRow("carried name with tildes") << "~qv-renaming-3-3f55890f~~a~.txt"
                                              << "~a~.txt";
    QTest::newRow("carried name without extension") << "~qv-renaming-1-62c26c64~README"
                                                    << "README";
    QTest::newRow("carried name with a colon") << "~qv-renaming-1-eb9614ad~10:15 talk.mp3"
                                               << "10:15 talk.mp3";
    QTest::newRow("plain name") << "Song.mp3" << QString();
    // A user's names of a like form: no code, a code of another name or attempt, one changed in
    // letter case (a batch's Capitalize), one whose carried name was changed.
    QTest::newRow("the old form, without a code") << "~qv-renaming-0~Budget.txt" << QString();
    QTest::newRow("code of another name") << "~qv-renaming-0-5de6682e~song.mp3" << QString();
    QTest::newRow("code of another attempt") << "~qv-renaming-1-5de6682e~Song.mp3" << QString();
    QTest::newRow("code in capitals") << "~qv-renaming-0-5DE6682E~Song.mp3" << QString();
    QTest::newRow("all in capitals") << "~QV-RENAMING-0-5DE6682E~SONG.MP3" << QString();
    QTest::newRow("carried name composed otherwise")
        << QString::fromUtf8("~qv-renaming-0-0f414d11~cafe\u0301.txt") << QString();
    QTest::newRow("carried name composed")
        << QString::fromUtf8("~qv-renaming-0-0f414d11~caf\u00e9.txt") << QString::fromUtf8("caf\u00e9.txt");
    QTest::newRow("code too short") << "~qv-renaming-0-5de6682~Song.mp3" << QString();
    QTest::newRow("no attempt") << "~qv-renaming--5de6682e~Song.mp3" << QString();
    QTest::newRow("leading zero") << "~qv-renaming-00-5de6682e~Song.mp3" << QString();
    QTest::newRow("three digits") << "~qv-renaming-100-5de6682e~Song.mp3" << QString();
    QTest::newRow("nothing carried") << "~qv-renaming-0-5de6682e~" << QString();
    QTest::newRow("no closing tilde") << "~qv-renaming-0-5de6682eSong.mp3" << QString();
    QTest::newRow("not at the start") << "a~qv-renaming-0-5de6682e~Song.mp3" << QString();
    // The program never makes a transit name of a transit name: one more level is not finished.
    QTest::newRow("carrying a transit name") << "~qv-renaming-0-509855ba~~qv-renaming-0-5de6682e~Song.mp3" << QString();
}

void TestEntryName::transitNames()
{
    QFETCH(QString, name);
    QFETCH(QString, carried);
    const std::optional<QString> target = transitTarget(name);
    QCOMPARE(target.has_value(), !carried.isNull());
    // An empty optional must not be dereferenced. The comparison above has already returned on a
    // mismatch, so a target here means that the row holds a name.
    if (target)
        QCOMPARE(*target, carried);
}

void TestEntryName::transitNameCarriesItsName()
{
    // The form README tells users about, and one that ends as the carried name ends, so that a
    // filter such as "*.mp3" that listed the file lists it while it is in transit.
    QCOMPARE(transitName(QStringLiteral("My Song.MP3"), 0), QStringLiteral("~qv-renaming-0-07e90dd6~My Song.MP3"));
    QCOMPARE(transitName(QStringLiteral("a.b.c"), 15), QStringLiteral("~qv-renaming-15-7dfb36dd~a.b.c"));
    for (int attempt = 0; attempt < transitAttempts; ++attempt)
        QCOMPARE(transitTarget(transitName(QStringLiteral("x.mp3"), attempt)), std::optional<QString>("x.mp3"));
}

void TestEntryName::transitFolders()
{
    // For a name too long to carry: the head alone, checked against the one name it holds.
    const QString folder = transitFolderName(QStringLiteral("Song.mp3"), 0);
    QCOMPARE(folder, QStringLiteral("~qv-renaming-0-5de6682e~"));
    QVERIFY(isTransitFolderName(folder));
    QVERIFY(transitFolderHolds(folder, QStringLiteral("Song.mp3")));
    QVERIFY(!transitFolderHolds(folder, QStringLiteral("song.mp3")));
    QVERIFY(!isTransitFolderName(QStringLiteral("~qv-renaming-0-5de6682e~Song.mp3")));
    QVERIFY(!isTransitFolderName(QStringLiteral("~qv-renaming-0~")));
    QVERIFY(!transitTarget(folder));

    // 255 bytes and 255 UTF-16 units are the longest entry name on Linux and on exFAT.
    QVERIFY(transitNameFits(QString(230, QLatin1Char('a'))));
    QVERIFY(!transitNameFits(QString(231, QLatin1Char('a'))));
    QVERIFY(!transitNameFits(QString(120, QChar(0xe9)))); // 240 bytes in UTF-8
}

// Creates a QCoreApplication only, so these tests run without a display. The moc include below is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestEntryName)
#include "tst_entryname.moc"
