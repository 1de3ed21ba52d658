// SPDX-License-Identifier: GPL-3.0-or-later

#include "EntryName.h"
#include "ExtensionRule.h"

#include <QtTest>

// Checks, on plain strings, how a file filter such as "*.mp3" is turned into an extension, when
// the methods count as available for it, and which characters a name may not hold. Each _data slot
// fills a table, and Qt Test then runs the slot of the same name once per row, fetching the
// columns by name. One table takes the filter as a whole; another takes filters of several
// patterns split at semicolons, where the file's name picks the pattern. The rows share no state,
// so a new case needs only a new row.
class TestExtensionRule : public QObject {
    Q_OBJECT

private slots:
    void deriveExtension_data();
    void deriveExtension();
    void methodsAvailable_data();
    void methodsAvailable();
    void patternExtensions_data();
    void patternExtensions();
    void refusedCharacters_data();
    void refusedCharacters();
};

// The first pattern the name matches decides, and its part from the last dot on is the answer. The
// filter's own extension comes back instead when there is only one pattern, when none matches, or
// when the matched one has no dot or has a wildcard after its last dot.
void TestExtensionRule::patternExtensions_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension"); // with ".last" as the filter's own extension

    QTest::newRow("one pattern: the filter's") << " *.mp3"
                                               << "a.MP3"
                                               << ".last";
    QTest::newRow("one pattern, blanks and a stray ;") << " *.mp3; "
                                                       << "a.mp3"
                                                       << ".last";
    QTest::newRow("first pattern matched") << " *.mp3;*.wav"
                                           << "a.mp3"
                                           << ".mp3";
    QTest::newRow("second pattern matched") << " *.mp3;*.wav"
                                            << "b.WAV"
                                            << ".wav";
    QTest::newRow("first of two that match") << "*.tar.gz;*.gz"
                                             << "x.tar.gz"
                                             << ".gz";
    QTest::newRow("pattern with more dots") << "*.mp3.txt;*.mp3"
                                            << "a.mp3.txt"
                                            << ".txt";
    QTest::newRow("matched pattern without a dot") << "Mp3;*.wav"
                                                   << "mp3"
                                                   << ".last";
    QTest::newRow("no pattern matches") << "*.mp3;*.wav"
                                        << "a.ogg"
                                        << ".last";
    // The answer has the pattern's spelling, not the name's: b.wav gives ".Wav", with the blanks
    // around the pattern gone.
    QTest::newRow("letter case ignored") << " *.MP3 ; *.Wav "
                                         << "b.wav"
                                         << ".Wav";
    QTest::newRow("all files among them") << "*.mp3;*.*"
                                          << "a.txt"
                                          << ".last";
    // The search ends at the first match even if that one is of no use: *.* takes b.mp3, its ".*"
    // holds a wildcard, and *.mp3 is not tried.
    QTest::newRow("all files first") << "*.*;*.mp3"
                                     << "b.mp3"
                                     << ".last";
    QTest::newRow("a question mark in the extension") << "*.mp3;*.t?t"
                                                      << "a.txt"
                                                      << ".last";
    QTest::newRow("a star in the extension") << "*.mp*;*.txt"
                                             << "a.mp4"
                                             << ".last";
    QTest::newRow("a wildcard before the dot only") << "*.mp3;a?c.txt"
                                                    << "abc.txt"
                                                    << ".txt";
}

void TestExtensionRule::patternExtensions()
{
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    const PatternExtensions patterns(filter);
    // The filter is handed back as it was given, leading blank and stray semicolon included,
    // although matching ignores them.
    QCOMPARE(patterns.filterText(), filter);
    QCOMPARE(patterns.extensionOf(name, QStringLiteral(".last")), extension);
}

void TestExtensionRule::refusedCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");

    QTest::newRow("plain") << "My Song (live) [2] #1.mp3" << false;
    QTest::newRow("shell and printf characters") << "$a;b'c%s&~!.mp3" << false;
    QTest::newRow("non-ASCII") << "caf\u00e9 \u00df\u212a.mp3" << false;
    // U+007F is a control character as well, yet it is accepted: the refused control characters
    // end at U+001F.
    QTest::newRow("delete character") << "a\u007f.mp3" << false;
    for (const char* c : {"*", "?", "\"", "<", ">", "|", ":"})
        QTest::newRow(c) << QStringLiteral("a%1b.mp3").arg(QLatin1String(c)) << true;
    // Built from a QChar because "\x01a.mp3" would read the a as one more hex digit and give
    // U+001A.
    QTest::newRow("U+0001") << QString(QChar(1)) + "a.mp3" << true;
    QTest::newRow("tab") << "a\tb.mp3" << true;
    // The last refused control character; the next row holds its neighbour U+0020, the first
    // accepted one.
    QTest::newRow("U+001F") << "a.mp3" + QString(QChar(0x1f)) << true;
    QTest::newRow("U+0020 is fine") << " a.mp3" << false;
}

void TestExtensionRule::refusedCharacters()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QCOMPARE(hasRefusedCharacter(name), refused);
}

void TestExtensionRule::deriveExtension_data()
{
    QTest::addColumn<QString>("filter");
    // Row values must have exactly the column's type, hence the qsizetype casts below; a bare 5 is
    // an int and would stop the test.
    QTest::addColumn<qsizetype>("patternLength");
    // Counted from 1 within the trimmed pattern, with 0 for no dot: " *.mp3" is trimmed to
    // "*.mp3", whose dot is at 2.
    QTest::addColumn<int>("dotPosition");
    QTest::addColumn<bool>("hasExtension");
    QTest::addColumn<QString>("extension");

    QTest::newRow("blank before pattern") << " *.mp3" << qsizetype(5) << 2 << true << ".mp3";
    QTest::newRow("dot star") << ".*" << qsizetype(2) << 1 << true << ".*";
    QTest::newRow("star dot") << "*." << qsizetype(2) << 2 << true << ".";
    QTest::newRow("all files, blanks around") << "  *.*  " << qsizetype(3) << 2 << true << ".*";
    QTest::newRow("no dot") << "Mp3" << qsizetype(3) << 0 << false << "";
    QTest::newRow("empty") << "" << qsizetype(0) << 0 << false << "";
    QTest::newRow("blanks only") << "   " << qsizetype(0) << 0 << false << "";
    QTest::newRow("single character") << "x" << qsizetype(1) << 0 << false << "";
    QTest::newRow("single dot") << "." << qsizetype(1) << 1 << true << ".";
    QTest::newRow("several dots: the last") << "*.tar.gz" << qsizetype(8) << 6 << true << ".gz";
    // Semicolons mean nothing here: the whole text is one pattern of 11 units, and its last dot,
    // at 8, gives ".wav".
    QTest::newRow("two patterns: after the last dot") << "*.mp3;*.wav" << qsizetype(11) << 8 << true << ".wav";
    // Only blanks are trimmed. Both tabs count towards the 7, the first moves the dot to 3, and
    // the second stays in the extension.
    QTest::newRow("tab is not trimmed") << "\t*.mp3\t" << qsizetype(7) << 3 << true << ".mp3\t";
    QTest::newRow("inner blanks kept") << " *. mp3 " << qsizetype(6) << 2 << true << ". mp3";
    // The emoji is a surrogate pair, two UTF-16 units, so the length is 2 + 4 = 6 and the dot is
    // at 3.
    QTest::newRow("code units, not characters") << QString::fromUtf8("😀.mp3") << qsizetype(6) << 3 << true << ".mp3";
}

void TestExtensionRule::deriveExtension()
{
    QFETCH(QString, filter);
    QFETCH(qsizetype, patternLength);
    QFETCH(int, dotPosition);
    QFETCH(bool, hasExtension);
    QFETCH(QString, extension);
    // The leading :: is needed, since the slot of the same name hides the free function inside
    // this class.
    const ExtensionDerivation derived = ::deriveExtension(filter);
    QCOMPARE(derived.patternLength, patternLength);
    QCOMPARE(derived.dotPosition, dotPosition);
    // Must come before the extension is read: on a mismatch QCOMPARE leaves the function, so an
    // empty optional is not dereferenced.
    QCOMPARE(derived.extension.has_value(), hasExtension);
    if (hasExtension)
        QCOMPARE(*derived.extension, extension);
}

// The extension is the one the caller holds after deriving: a filter without a dot leaves the
// previous one in place, so "Mp3" meets either ".mp3" or, first in a run, nothing.
void TestExtensionRule::methodsAvailable_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("filter");
    // True when the extension has more than one character and is not exactly ".*", and the filter
    // has more than one character.
    QTest::addColumn<bool>("available");

    QTest::newRow("usable filter") << ".mp3"
                                   << " *.mp3" << true;
    QTest::newRow("all files") << ".*"
                               << "*.*" << false;
    QTest::newRow("dot star") << ".*"
                              << ".*" << false;
    QTest::newRow("all files, blanks around") << ".*"
                                              << " *.* " << false;
    QTest::newRow("one-character extension") << "."
                                             << "*." << false;
    QTest::newRow("no dot, after a usable filter") << ".mp3"
                                                   << "Mp3" << true;
    QTest::newRow("no dot, first filter of the run") << ""
                                                     << "Mp3" << false;
    QTest::newRow("empty filter") << ".mp3"
                                  << "" << false;
    QTest::newRow("single character") << ".mp3"
                                      << "x" << false;
    // The filter is measured untrimmed: " x" has two characters and passes, while "x" in the row
    // above fails.
    QTest::newRow("blank counts in the filter's length") << ".mp3"
                                                         << " x" << true;
    QTest::newRow("comparison with dot star is exact") << ".**"
                                                       << "*.**" << true;
    // Only the exact text ".*" is turned down, so ".*;" passes although it begins the same way.
    QTest::newRow("longer extension beginning with dot star") << ".*;"
                                                              << "*.*;" << true;
    QTest::newRow("shortest usable extension") << ".a"
                                               << "*.a" << true;
}

void TestExtensionRule::methodsAvailable()
{
    QFETCH(QString, extension);
    QFETCH(QString, filter);
    QFETCH(bool, available);
    QCOMPARE(::methodsAvailable(extension, filter), available);
}

// No application object is created; the functions tested here are given strings and need no event
// loop.
QTEST_APPLESS_MAIN(TestExtensionRule)
#include "tst_extensionrule.moc"
