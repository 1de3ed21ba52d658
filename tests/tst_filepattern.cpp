// SPDX-License-Identifier: GPL-3.0-or-later

#include "FilePattern.h"

#include <QtTest>

// Checks file name matching against patterns made of parts split at semicolons, with stars and
// question marks and without regard to case. QtTest runs a test slot once for each row that its
// `_data` slot lays down, so a row is a pattern, a name and the answer expected. The main table
// puts each row to three ways of asking: the plain name, the name folded beforehand, and its UTF-8
// bytes. A second table holds long names and many stars, where finishing at all is half the test.
// No state passes between tests, as each builds its own patterns.
class TestFilePattern : public QObject {
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void keepsItsText();
    void pathologicalStarsFinish_data();
    void pathologicalStarsFinish();
};

void TestFilePattern::matches_data()
{
    // The column names and types must stay those that `matches()` fetches, since `QFETCH` looks
    // them up by name at run time.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("match");

    QTest::newRow("extension, other case") << "*.mp3"
                                           << "a.MP3" << true;
    // A part must cover the whole name: ".mp3" is found in "a.mp3x", but the x is left over.
    QTest::newRow("extension, longer") << "*.mp3"
                                       << "a.mp3x" << false;
    QTest::newRow("extension, no dot") << "*.mp3"
                                       << "mp3" << false;
    QTest::newRow("extension, empty stem") << "*.mp3"
                                           << ".mp3" << true;
    QTest::newRow("extension, dots in stem") << "*.mp3"
                                             << "a.b.mp3" << true;
    QTest::newRow("no wildcard, same") << "Mp3"
                                       << "mp3" << true;
    QTest::newRow("no wildcard, upper") << "Mp3"
                                        << "MP3" << true;
    QTest::newRow("no wildcard, with stem") << "Mp3"
                                            << "a.mp3" << false;
    QTest::newRow("no wildcard, prefix") << "Mp3"
                                         << "mp3.txt" << false;
    QTest::newRow("two patterns, first") << "*.mp3;*.wav"
                                         << "a.mp3" << true;
    QTest::newRow("two patterns, second") << "*.mp3;*.wav"
                                          << "b.WAV" << true;
    QTest::newRow("two patterns, neither") << "*.mp3;*.wav"
                                           << "c.ogg" << false;
    // Blanks are dropped at the ends of a part, not within it, as the next row shows.
    QTest::newRow("blanks around parts") << " *.mp3 ;  *.wav "
                                         << "b.wav" << true;
    QTest::newRow("blank inside a part kept") << "a b"
                                              << "a b" << true;
    QTest::newRow("empty parts ignored, match") << ";;*.wav;"
                                                << "a.wav" << true;
    // An empty part must not count as one that matches everything. Here the parts are three empty
    // ones and "*.wav"; if an empty one matched, "a.mp3" would pass.
    QTest::newRow("empty parts ignored, no match") << ";;*.wav;"
                                                   << "a.mp3" << false;
    QTest::newRow("question mark, one") << "?.txt"
                                        << "a.txt" << true;
    QTest::newRow("question mark, two") << "?.txt"
                                        << "ab.txt" << false;
    QTest::newRow("question mark, none") << "?.txt"
                                         << ".txt" << false;
    QTest::newRow("question mark inside") << "a?c"
                                          << "abc" << true;
    QTest::newRow("question mark needs one") << "a?c"
                                             << "ac" << false;
    // The emoji lies beyond U+FFFF, so it is two UTF-16 code units and one question mark is too
    // few. The UTF-8 form, four bytes long, must count it as two as well.
    QTest::newRow("question mark is one code unit") << "?" << QString::fromUtf8("😀") << false;
    QTest::newRow("two question marks, surrogate pair") << "??" << QString::fromUtf8("😀") << true;
    // Read literally this would need a dot in the name; "*.*" matches names without one too.
    QTest::newRow("star and dot star, no extension") << "*.*"
                                                     << "noext" << true;
    QTest::newRow("star dot star, hidden") << "*.*"
                                           << ".hidden" << true;
    QTest::newRow("star dot star among others") << "*.mp3;*.*"
                                                << "readme" << true;
    // A dot at the end of a part stands for "no extension": "README" holds no dot, yet it matches.
    QTest::newRow("star dot, no extension") << "*."
                                            << "README" << true;
    QTest::newRow("star dot, extension") << "*."
                                         << "a.txt" << false;
    // The leading dot counts as a dot, so ".profile" is not a name without an extension.
    QTest::newRow("star dot, hidden name") << "*."
                                           << ".profile" << false;
    // The literal reading holds as well: the star takes "odd" and the dot matches the dot.
    QTest::newRow("star dot, trailing dot kept literally") << "*."
                                                           << "odd." << true;
    QTest::newRow("star dot, other case") << "*."
                                          << "Makefile" << true;
    // With the closing dot set aside, "read?e" is matched against the whole of "ReadMe", the
    // question mark taking the M.
    QTest::newRow("stem and dot, no extension") << "read?e."
                                                << "ReadMe" << true;
    QTest::newRow("stem and dot, other stem") << "read?e."
                                              << "license" << false;
    QTest::newRow("star dot among others") << "*.mp3;*."
                                           << "notes" << true;
    QTest::newRow("lone star") << "*"
                               << "x.y" << true;
    // A pattern left with no parts matches every name, unlike an empty part beside a real one.
    // Blanks alone and separators alone come to the same.
    QTest::newRow("empty pattern") << ""
                                   << "anything" << true;
    QTest::newRow("blank pattern") << "   "
                                   << "anything" << true;
    QTest::newRow("only separators") << ";;"
                                     << "anything" << true;
    QTest::newRow("star in the middle") << "a*b"
                                        << "aXYb" << true;
    QTest::newRow("star must leave the end") << "a*b"
                                             << "aXYbc" << false;
    // The second star must give up its first choice: stopping at the y in second place leaves "xy"
    // over, so it has to stretch to the last y.
    QTest::newRow("star backtracks") << "*x*y"
                                     << "xyxy" << true;
    QTest::newRow("star keeps order") << "*x*y"
                                      << "yx" << false;
    QTest::newRow("double star") << "**a"
                                 << "a" << true;
    QTest::newRow("star takes nothing") << "a*"
                                        << "a" << true;
    QTest::newRow("trailing literal after star") << "*ab"
                                                 << "aab" << true;
    QTest::newRow("non-ASCII folding, pattern upper")
        << QString::fromUtf8("É*.mp3") << QString::fromUtf8("été.mp3") << true;
    QTest::newRow("non-ASCII folding, name upper") << QString::fromUtf8("é.mp3") << QString::fromUtf8("É.MP3") << true;
    // Folding evens out case, not accents, so é and e stay different letters.
    QTest::newRow("non-ASCII, other letter") << QString::fromUtf8("é.mp3") << "e.mp3" << false;
    // Both the capital sigma and the final form ς fold to σ. Lower-casing alone would leave ς and
    // σ apart.
    QTest::newRow("Greek sigma forms") << QString::fromUtf8("ΟΔΟΣ") << QString::fromUtf8("οδος") << true;
    // Folding keeps ß as it is and turns the Kelvin sign into an ASCII k: the quick checks of a
    // name's start or end must agree with the folded copy on both.
    QTest::newRow("sharp s is no ss, suffix") << "*sse.txt" << QString::fromUtf8("Straße.txt") << false;
    QTest::newRow("sharp s is no ss, exact") << "ss" << QString::fromUtf8("ß") << false;
    // Lengths in bytes and in code units disagree here: the name has 8 units but 11 UTF-8 bytes,
    // and the ending asked for has 9. A length check on bytes would let it through, so the letters
    // themselves must decide.
    QTest::newRow("sharp s, suffix") << QString::fromUtf8("*SSSSE.TXT") << QString::fromUtf8("ßßße.txt") << false;
    QTest::newRow("sharp s, upper case pattern")
        << QString::fromUtf8("*ßE.TXT") << QString::fromUtf8("Straße.txt") << true;
    // The Kelvin sign takes three bytes in UTF-8 and folds to a single k, so an ending cannot be
    // ruled out by comparing raw bytes or byte counts.
    QTest::newRow("Kelvin sign folds to k, suffix") << "*.mk" << QString::fromUtf8("a.M\u212A") << true;
    QTest::newRow("Kelvin sign folds to k, prefix") << "k*" << QString::fromUtf8("\u212Aelvin") << true;
    QTest::newRow("ASCII end, non-ASCII stem") << "*.MP3" << QString::fromUtf8("Ünïcödé.mp3") << true;
    QTest::newRow("ASCII end, non-ASCII stem, no match") << "*.mp3" << QString::fromUtf8("Ünïcödé.mp4") << false;
    QTest::newRow("ASCII start, non-ASCII rest") << "tr*" << QString::fromUtf8("TRÄCK.mp3") << true;
    // The name ends before the prefix does, 3 units against 5, so the comparison must not run past
    // its end.
    QTest::newRow("prefix longer than the name") << "track*"
                                                 << "tra" << false;
    QTest::newRow("suffix and prefix parts") << "x*;*.wav"
                                             << "A.WAV" << true;
}

void TestFilePattern::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, match);

    const FilePattern filePattern(pattern);
    QCOMPARE(filePattern.matches(name), match);
    // This call takes a name already folded, so the folding is done here; the UTF-8 call below
    // gets the name's case as it stands.
    QCOMPARE(filePattern.matchesFolded(name.toCaseFolded()), match);
    QCOMPARE(filePattern.matchesUtf8(name.toUtf8()), match);
}

void TestFilePattern::keepsItsText()
{
    // The text comes back as given, leading blank and capitals included, although matching ignores
    // both.
    QCOMPARE(FilePattern(QStringLiteral(" *.MP3;*.wav")).text(), QStringLiteral(" *.MP3;*.wav"));
    QCOMPARE(FilePattern().text(), QString());
}

// A matcher that tries every way to share the name among the stars takes exponential time here;
// these must simply come back, with the right answer.
void TestFilePattern::pathologicalStarsFinish_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("match");

    const QString as(5000, QLatin1Char('a'));
    QTest::newRow("no b") << "*a*a*a*a*a*a*a*a*a*a*b" << as << false;
    // The name does end in the b asked for, so a quick look at its ending cannot settle this row
    // and the stars have to be worked through.
    QTest::newRow("b at the end") << "*a*a*a*a*a*a*a*a*a*a*b" << as + QLatin1Char('b') << true;
    QTest::newRow("question marks and stars") << "*?*?*?*?*?*?*?*?*b" << as << false;
    QTest::newRow("many stars") << QString(2000, QLatin1Char('*')) + QLatin1Char('b') << as << false;
    // Each place in the name agrees for up to 100 letters before the b fails, so starting again at
    // each one costs about 490,000 comparisons, still bearable.
    QTest::newRow("long literal tail") << "*" + as.left(100) + "b" << as << false;
}

void TestFilePattern::pathologicalStarsFinish()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, match);
    // No time is measured: a matcher that blows up shows as a run that does not come back.
    QCOMPARE(FilePattern(pattern).matches(name), match);
}

// The guiless main sets up a core application, so these tests need no display.
QTEST_GUILESS_MAIN(TestFilePattern)
#include "tst_filepattern.moc"
