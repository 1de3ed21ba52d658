// SPDX-License-Identifier: GPL-3.0-or-later

#include "LocaleScope.h"
#include "NamingRules.h"

#include <QtTest>

// Table-driven checks of the free functions that turn one file name into another: letter case,
// character replacement, prefixes and running numbers. Qt Test calls each slot ending in _data
// first to fill a table, then runs the slot of the same name once per row, which fetches its
// columns by name and compares the function's result with the expected one. The text and type of a
// column must therefore agree in both halves. The rows share no state; only the case mapping rows
// also set up a locale, held for the length of one run. padText feeds incrementName in the last
// two tests, so those cover the pair together.
class TestNamingRules : public QObject {
    Q_OBJECT

private slots:
    void properCase_data();
    void properCase();
    void replaceChar_data();
    void replaceChar();
    void prefixedName_data();
    void prefixedName();
    void caseMapping_data();
    void caseMapping();
    void padText_data();
    void padText();
    void incrementName_data();
    void incrementName();
    void runningNumbers_data();
    void runningNumbers();
};

// The expected names follow from two steps: make the whole name small, then put the first letter
// of each run of a to z in capitals. Whatever is not a to z ends a run, be it a digit, a sign, a
// blank or an accented letter.
void TestNamingRules::properCase_data()
{
    // Plain literals can be streamed into QString columns because Qt Test converts them; columns
    // of other types need a value of exactly that type.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("words and extension") << "my SONG.mp3"
                                         << "My Song.Mp3";
    QTest::newRow("digits, hyphen, underscore") << "01-hello_world.MP3"
                                                << "01-Hello_World.Mp3";
    // An apostrophe ends a run too, so "rock'n'roll" holds three runs and becomes "Rock'N'Roll".
    QTest::newRow("apostrophes and brackets") << "rock'n'roll (live).wma"
                                              << "Rock'N'Roll (Live).Wma";
    QTest::newRow("digit starts a word") << "2pac.mp3"
                                         << "2Pac.Mp3";
    // The é is outside a to z: it stays small itself, and the l after it starts a new run.
    QTest::newRow("accented letter separates") << QString::fromUtf8("élan.txt") << QString::fromUtf8("éLan.Txt");
    QTest::newRow("accented capital lowered, still separates")
        << QString::fromUtf8("ÉLAN.TXT") << QString::fromUtf8("éLan.Txt");
    // The name is first lowered to "cafébar.mp3"; its runs are then "caf", "bar" and "mp", which
    // gives "CaféBar.Mp3".
    QTest::newRow("letter after accented letter")
        << QString::fromUtf8("CAFÉBAR.mp3") << QString::fromUtf8("CaféBar.Mp3");
    QTest::newRow("already proper") << "My Song.Mp3"
                                    << "My Song.Mp3";
    QTest::newRow("tab separates") << "a\tb"
                                   << "A\tB";
    // These signs border the letter ranges in ASCII: '[' follows 'Z', '`' comes just before 'a'
    // and '{' follows 'z'. A range test that is off by one would show here.
    QTest::newRow("bracket and backquote next to the letters") << "[a]`b{c}"
                                                               << "[A]`B{C}";
    QTest::newRow("single letter") << "x"
                                   << "X";
    QTest::newRow("empty") << ""
                           << "";
}

void TestNamingRules::properCase()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The leading :: is needed because the slot of the same name hides the free function inside
    // the class.
    QCOMPARE(::properCase(name), expected);
}

// Both from and to are strings, yet just the first character of each counts. An empty from leaves
// the name alone, and an empty to deletes the matches.
void TestNamingRules::replaceChar_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");

    QTest::newRow("underscore to blank") << "my_new_song.mp3"
                                         << "_"
                                         << " "
                                         << "my new song.mp3";
    // The dot stands for itself and not for any character, as it would in a regular expression.
    // The extension has no special protection either.
    QTest::newRow("dots, extension's too") << "a.b.mp3"
                                           << "."
                                           << "-"
                                           << "a-b-mp3";
    QTest::newRow("blank removed") << "track 01.mp3"
                                   << " "
                                   << ""
                                   << "track01.mp3";
    QTest::newRow("case-sensitive") << "Song.mp3"
                                    << "s"
                                    << "x"
                                    << "Song.mp3";
    // The b becomes y and the rest of both strings is ignored. Searching for "bz" as a whole would
    // change nothing, and inserting all of "yq" would give "ayqc.txt".
    QTest::newRow("first characters only") << "abc.txt"
                                           << "bz"
                                           << "yq"
                                           << "ayc.txt";
    // The name has to come back whole, without an x put between its characters.
    QTest::newRow("empty from matches nothing") << "a b.mp3"
                                                << ""
                                                << "x"
                                                << "a b.mp3";
    QTest::newRow("both empty") << "a b.mp3"
                                << ""
                                << ""
                                << "a b.mp3";
    QTest::newRow("every occurrence removed") << "aaXaa"
                                              << "a"
                                              << ""
                                              << "X";
    // Trimming from would make it "b" and give "a _", while matching the whole of " b" would give
    // "a_". Only its untrimmed first character, the blank, gives "a_b".
    QTest::newRow("from untrimmed: blank is its first character") << "a b"
                                                                  << " b"
                                                                  << "_"
                                                                  << "a_b";
    // A trimmed to would start with x and give "axb".
    QTest::newRow("to untrimmed: blank is its first character") << "a_b"
                                                                << "_"
                                                                << " x"
                                                                << "a b";
    // The source literal "\\" is a single backslash, which must arrive in the name unchanged and
    // not act as an escape.
    QTest::newRow("replacement is taken literally") << "a.b"
                                                    << "."
                                                    << "\\"
                                                    << "a\\b";
    // The é is two bytes in UTF-8 but one UTF-16 unit in a QString, so it counts as one character
    // here.
    QTest::newRow("non-ASCII") << QString::fromUtf8("café.mp3") << QString::fromUtf8("é") << "e"
                               << "cafe.mp3";
    // A character is one UTF-16 code unit: only the high surrogate of the emoji is taken.
    QTest::newRow("surrogate pair counts its first unit") << QString::fromUtf8("a😀b") << QString::fromUtf8("😀") << "x"
                                                          << QStringLiteral("ax") + QChar(0xDE00) + QLatin1Char('b');
    QTest::newRow("empty name") << ""
                                << "a"
                                << "b"
                                << "";
}

void TestNamingRules::replaceChar()
{
    QFETCH(QString, name);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    QCOMPARE(::replaceChar(name, from, to), expected);
}

// The prefix loses the blanks at its ends and is joined to the name with nothing between them. The
// name itself is not altered.
void TestNamingRules::prefixedName_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("trimmed prefix, nothing between") << " Hits_ "
                                                     << "song.mp3"
                                                     << "Hits_song.mp3";
    QTest::newRow("empty prefix") << ""
                                  << "song.mp3"
                                  << "song.mp3";
    QTest::newRow("all-blank prefix") << "   "
                                      << "song.mp3"
                                      << "song.mp3";
    // The trailing blank goes and the inner one stays, so the prefix runs straight into the name:
    // "My Hits" + "a.mp3".
    QTest::newRow("blank inside kept") << "My Hits "
                                       << "a.mp3"
                                       << "My Hitsa.mp3";
    // QString::trimmed() would remove the tab as well, so it cannot stand in for trimming blanks
    // alone.
    QTest::newRow("tab is not trimmed") << "\tx"
                                        << "a.mp3"
                                        << "\txa.mp3";
    QTest::newRow("name's own blanks kept") << "x"
                                            << " a.mp3 "
                                            << "x a.mp3 ";
}

void TestNamingRules::prefixedName()
{
    QFETCH(QString, prefix);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(::prefixedName(prefix, name), expected);
}

void TestNamingRules::caseMapping_data()
{
    QTest::addColumn<QByteArray>("locale"); // the user's, as the desktop session sets it
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("proper");

    // The locale is wrapped in QByteArray since its column has that type; a bare literal would be
    // taken as a QString.
    QTest::newRow("ASCII, extension too") << QByteArray("C") << "My Song.mp3"
                                          << "MY SONG.MP3"
                                          << "my song.mp3"
                                          << "My Song.Mp3";
    QTest::newRow("accented letter") << QByteArray("C") << QString::fromUtf8("café.mp3")
                                     << QString::fromUtf8("CAFÉ.MP3") << QString::fromUtf8("café.mp3")
                                     << QString::fromUtf8("Café.Mp3");
    // Proper case lowers the Greek and Cyrillic words and then finds no a to z in them, so the
    // extension alone gets a capital back.
    QTest::newRow("Greek and Cyrillic") << QByteArray("C") << QString::fromUtf8("Ωμέγα Жук.txt")
                                        << QString::fromUtf8("ΩΜΈΓΑ ЖУК.TXT") << QString::fromUtf8("ωμέγα жук.txt")
                                        << QString::fromUtf8("ωμέγα жук.Txt");
    QTest::newRow("digits and signs unchanged") << QByteArray("C") << "01-_(x).mp3"
                                                << "01-_(X).MP3"
                                                << "01-_(x).mp3"
                                                << "01-_(X).Mp3";
    // Capitals can be longer than the name they come from: 14 characters become 16 here. In the
    // proper form ß and the ligature end runs, so the e after ß and the l after the ligature are
    // raised.
    QTest::newRow("sharp s to SS, the ligature to FI")
        << QByteArray("en_US.UTF-8") << QString::fromUtf8("straße ﬁle.txt") << QString::fromUtf8("STRASSE FILE.TXT")
        << QString::fromUtf8("straße ﬁle.txt") << QString::fromUtf8("StraßE ﬁLe.Txt");
    QTest::newRow("English: i to I") << QByteArray("en_US.UTF-8") << "istanbul.txt"
                                     << "ISTANBUL.TXT"
                                     << "istanbul.txt"
                                     << "Istanbul.Txt";
    // A Greek word ends in ς wherever the language's rules apply, whatever the locale.
    QTest::newRow("final sigma before a blank")
        << QByteArray("C") << QString::fromUtf8("ΟΔΟΣ ΤΕΣΤ.TXT") << QString::fromUtf8("ΟΔΟΣ ΤΕΣΤ.TXT")
        << QString::fromUtf8("οδος τεστ.txt") << QString::fromUtf8("οδος τεστ.Txt");
    // Unicode reads a dot between letters as inside the word (as in "Mr.Smith"), so the Σ before
    // the extension is not final: the platform's mapping, kept.
    QTest::newRow("sigma before the extension's dot")
        << QByteArray("el_GR.UTF-8") << QString::fromUtf8("ΟΔΟΣ.TXT") << QString::fromUtf8("ΟΔΟΣ.TXT")
        << QString::fromUtf8("οδοσ.txt") << QString::fromUtf8("οδοσ.Txt");
    // Greek capitals drop the accent under a Greek locale, whereas the C locale row above keeps it
    // in "ΩΜΈΓΑ".
    QTest::newRow("Greek capitals without accents")
        << QByteArray("el_GR.UTF-8") << QString::fromUtf8("ωμέγα.txt") << QString::fromUtf8("ΩΜΕΓΑ.TXT")
        << QString::fromUtf8("ωμέγα.txt") << QString::fromUtf8("ωμέγα.Txt");
    // The capital form takes the dotted İ, but the proper form has a plain I, because its last
    // step maps a to z onto A to Z without asking the locale.
    QTest::newRow("Turkish: i to İ") << QByteArray("tr_TR.UTF-8") << "istanbul.txt" << QString::fromUtf8("İSTANBUL.TXT")
                                     << "istanbul.txt"
                                     << "Istanbul.Txt";
    // Lowering gives "izmır.txt". The dotless ı is outside a to z and splits the word into "izm"
    // and "r", hence "IzmıR".
    QTest::newRow("Turkish: İ to i, I to ı")
        << QByteArray("tr_TR.UTF-8") << QString::fromUtf8("İZMIR.TXT") << QString::fromUtf8("İZMIR.TXT")
        << QString::fromUtf8("izmır.txt") << QString::fromUtf8("IzmıR.Txt");
    // Every ı ends a run and is never raised by the last step, so the letters after it are: l, k
    // and r.
    QTest::newRow("Turkish: ı to I") << QByteArray("tr_TR.UTF-8") << QString::fromUtf8("ılık ırmak.txt")
                                     << "ILIK IRMAK.TXT" << QString::fromUtf8("ılık ırmak.txt")
                                     << QString::fromUtf8("ıLıK ıRmak.Txt");
    QTest::newRow("Azeri: i to İ") << QByteArray("az_AZ.UTF-8") << "istanbul.txt" << QString::fromUtf8("İSTANBUL.TXT")
                                   << "istanbul.txt"
                                   << "Istanbul.Txt";
    // Elsewhere İ keeps its dot as a combining one when made small.
    QTest::newRow("English: İ to i with a dot above")
        << QByteArray("en_US.UTF-8") << QString::fromUtf8("İZMIR.TXT") << QString::fromUtf8("İZMIR.TXT")
        << QString::fromUtf8("i\u0307zmir.txt") << QString::fromUtf8("I\u0307Zmir.Txt");
    // The small form is three characters: i, a dot above, then the grave accent. The proper form
    // raises the i, and the combining marks end the run, so the s becomes S.
    QTest::newRow("Lithuanian: a dot kept over an accented small i")
        << QByteArray("lt_LT.UTF-8") << QString::fromUtf8("ÌS.TXT") << QString::fromUtf8("ÌS.TXT")
        << QString::fromUtf8("i\u0307\u0300s.txt") << QString::fromUtf8("I\u0307\u0300S.Txt");
    // Capitals lose the dot, but the proper form keeps it, since its last step touches letters a
    // to z and leaves the mark behind them.
    QTest::newRow("Lithuanian: the dot dropped in capitals")
        << QByteArray("lt_LT.UTF-8") << QString::fromUtf8("i\u0307s.txt") << "IS.TXT"
        << QString::fromUtf8("i\u0307s.txt") << QString::fromUtf8("I\u0307S.Txt");
    // Here ì is one accented letter outside a to z, so it stays small and the s after it is
    // raised.
    QTest::newRow("elsewhere: no dot over an accented small i")
        << QByteArray("de_DE.UTF-8") << QString::fromUtf8("ÌS.TXT") << QString::fromUtf8("ÌS.TXT")
        << QString::fromUtf8("ìs.txt") << QString::fromUtf8("ìS.Txt");
}

// Capitalize, Small Letter and the first step of Proper Case map letters as the user's locale
// does; Proper Case then puts the first of each run of a to z in A to Z, in every locale.
void TestNamingRules::caseMapping()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, name);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(QString, proper);
    // It must have a name to live until the slot ends: a nameless temporary would be gone before
    // the three comparisons. A failing QCOMPARE returns from the slot early, and the destructor
    // still runs then.
    const LocaleScope user(locale);
    QCOMPARE(upperName(name), upper);
    QCOMPARE(lowerName(name), lower);
    QCOMPARE(::properCase(name), proper);
}

// The pad is the zeros that bring a number to three digits: two below 10, one from 10 to 99, none
// from 100 on. Negative numbers count as below 10, however many digits they have.
void TestNamingRules::padText_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("pad");

    QTest::newRow("1") << qint64(1) << "00";
    QTest::newRow("9") << qint64(9) << "00";
    QTest::newRow("10") << qint64(10) << "0";
    QTest::newRow("99") << qint64(99) << "0";
    QTest::newRow("100") << qint64(100) << "";
    QTest::newRow("250") << qint64(250) << "";
    QTest::newRow("0") << qint64(0) << "00";
    QTest::newRow("-1") << qint64(-1) << "00";
    QTest::newRow("-5") << qint64(-5) << "00";
    QTest::newRow("-20") << qint64(-20) << "00";
    QTest::newRow("-32768") << qint64(-32768) << "00";
    // Held in a signed 16-bit integer, 40000 would wrap to -25536 and get the pad "00" instead of
    // none.
    QTest::newRow("past 16 bits") << qint64(40000) << "";
}

void TestNamingRules::padText()
{
    QFETCH(qint64, number);
    QFETCH(QString, pad);
    QCOMPARE(::padText(number), pad);
}

// A name is the trimmed prefix, the pad, the number and the extension, in that order. The numbers
// are written as qint64(...) because a plain int would not match the column's type.
void TestNamingRules::incrementName_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");

    QTest::newRow("trimmed prefix") << " Track " << qint64(8) << ".mp3"
                                    << "Track008.mp3";
    QTest::newRow("empty prefix") << "" << qint64(1) << ".mp3"
                                  << "001.mp3";
    QTest::newRow("all-blank prefix") << "  " << qint64(1) << ".mp3"
                                      << "001.mp3";
    QTest::newRow("zero") << "T" << qint64(0) << ".mp3"
                          << "T000.mp3";
    // The pad for -5 is "00" and the number brings its own sign, so the two join to "00-5".
    QTest::newRow("negative keeps zeros before the sign") << "T" << qint64(-5) << ".mp3"
                                                          << "T00-5.mp3";
    QTest::newRow("negative, two digits") << "" << qint64(-20) << ".mp3"
                                          << "00-20.mp3";
    // The number must be written without the separators a locale may use, as in "32,768".
    QTest::newRow("past 32767, no group separator") << "" << qint64(32768) << ".mp3"
                                                    << "32768.mp3";
    // The extension is appended as plain text, including its dot; the star is not expanded.
    QTest::newRow("extension as given") << "" << qint64(1) << ".*"
                                        << "001.*";
    QTest::newRow("empty extension") << "a" << qint64(7) << ""
                                     << "a007";
}

void TestNamingRules::incrementName()
{
    QFETCH(QString, prefix);
    QFETCH(qint64, number);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    // The pad is an argument of its own and must be worked out from the same number, or the name
    // would have the wrong width.
    QCOMPARE(::incrementName(prefix, ::padText(number), number, extension), expected);
}

void TestNamingRules::runningNumbers_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QStringList>("names");

    // The pad shrinks as the number grows: 98 and 99 get "0" and 100 gets none, so the names stay
    // three digits wide.
    QTest::newRow("into three digits") << qint64(98) << QStringList{"098.mp3", "099.mp3", "100.mp3"};
    QTest::newRow("into two digits") << qint64(8) << QStringList{"008.mp3", "009.mp3", "010.mp3"};
    // The count passes through zero: -2 and -1 keep the pad "00" before their sign, then 0 gives
    // "000".
    QTest::newRow("from a negative start") << qint64(-2) << QStringList{"00-2.mp3", "00-1.mp3", "000.mp3"};
    // The step from 32767 to 32768 would turn negative in a signed 16-bit counter.
    QTest::newRow("past 16 bits") << qint64(32767) << QStringList{"32767.mp3", "32768.mp3"};
}

// The caller pads and names each number in turn, as a batch does.
void TestNamingRules::runningNumbers()
{
    QFETCH(qint64, start);
    QFETCH(QStringList, names);
    QStringList produced;
    // The expected list's length ends the loop, not a last number, so both lists have the same
    // size and the comparison below is about the names alone.
    for (qint64 number = start; produced.size() < names.size(); ++number)
        produced << ::incrementName(QString(), ::padText(number), number, QStringLiteral(".mp3"));
    QCOMPARE(produced, names);
}

QTEST_APPLESS_MAIN(TestNamingRules)
#include "tst_namingrules.moc"
