// SPDX-License-Identifier: GPL-3.0-or-later

// How a name is shown: characters that show nothing of their own or the same as another, and the
// characters of a name that composing would change, as codes; every other character as it is.
// Only the codes the display writes are read back.
#include "VisibleName.h"

#include <QtTest>

// Checks visibleName and its inverse nameFromVisible. The shown rows go from a name to its display
// and back, while the readBack rows start from text as a user might type it. The last slot
// compares a whole set of similar names with one another and holds each display against Qt's own
// normalization and category data. The slots share no state and open no window, so an application
// object without a GUI is enough.
class TestVisibleName : public QObject {
    Q_OBJECT
private slots:
    void shown_data();
    void shown();
    void readBack_data();
    void readBack();
    void twinsNeverLookAlike();
};

void TestVisibleName::shown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Track 01.mp3"
                           << "Track 01.mp3";
    QTest::newRow("composed accent") << QStringLiteral("\u00e9t\u00e9.jpg") << QStringLiteral("\u00e9t\u00e9.jpg");
    QTest::newRow("other scripts") << QStringLiteral("日本語 Ελληνικά.txt") << QStringLiteral("日本語 Ελληνικά.txt");
    // Unicode has no composed q with an acute accent, so composing leaves the pair as it is and
    // the mark needs no code.
    QTest::newRow("mark without a composed form") << QStringLiteral("q\u0301.txt") << QStringLiteral("q\u0301.txt");
    QTest::newRow("zero-width space") << QStringLiteral("a\u200b.jpg") << "a<U+200B>.jpg";
    QTest::newRow("marks and embeddings") << QStringLiteral("\u200e\u200f\u202a\u202b\u202c\u202d.txt")
                                          << "<U+200E><U+200F><U+202A><U+202B><U+202C><U+202D>.txt";
    QTest::newRow("right-to-left override") << QStringLiteral("\u202egpj.exe") << "<U+202E>gpj.exe";
    QTest::newRow("isolates") << QStringLiteral("\u2066a\u2067b\u2068c\u2069.txt")
                              << "<U+2066>a<U+2067>b<U+2068>c<U+2069>.txt";
    QTest::newRow("byte order mark") << QStringLiteral("\ufeffnotes.txt") << "<U+FEFF>notes.txt";
    QTest::newRow("soft hyphen") << QStringLiteral("co\u00adop.txt") << "co<U+00AD>op.txt";
    // U+E0041 is two UTF-16 units. The pair has to be taken as one character and written with five
    // digits, not as two codes of four.
    QTest::newRow("format character beyond 16 bits") << QStringLiteral("a\U000E0041.txt") << "a<U+E0041>.txt";
    // The look-alikes of "ab.jpg": each shows apart from it and from every other.
    QTest::newRow("no-break space") << QStringLiteral("a\u00a0b.jpg") << "a<U+00A0>b.jpg";
    QTest::newRow("other spaces") << QStringLiteral("a\u2002b\u3000c\u202fd.jpg") << "a<U+2002>b<U+3000>c<U+202F>d.jpg";
    // U+034F is a combining mark by category, not a format character, so a rule that looks at
    // control and format characters alone would miss it.
    QTest::newRow("combining grapheme joiner") << QStringLiteral("a\u034fb.jpg") << "a<U+034F>b.jpg";
    QTest::newRow("variation selectors") << QStringLiteral("a\ufe00b\ufe0fc.jpg") << "a<U+FE00>b<U+FE0F>c.jpg";
    QTest::newRow("variation selectors beyond 16 bits")
        << QStringLiteral("a\U000E0100b\U000E01EFc.jpg") << "a<U+E0100>b<U+E01EF>c.jpg";
    QTest::newRow("Mongolian selectors and vowel separator")
        << QStringLiteral("a\u180bb\u180ec\u180fd.jpg") << "a<U+180B>b<U+180E>c<U+180F>d.jpg";
    // These four count as letters in Unicode although they show as blank, so their category does
    // not give them away.
    QTest::newRow("Hangul fillers") << QStringLiteral("a\u115fb\u1160c\u3164d\uffa0e.jpg")
                                    << "a<U+115F>b<U+1160>c<U+3164>d<U+FFA0>e.jpg";
    QTest::newRow("Khmer inherent vowels") << QStringLiteral("a\u17b4b\u17b5c.jpg") << "a<U+17B4>b<U+17B5>c.jpg";
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("a\u2028b\u2029c.jpg") << "a<U+2028>b<U+2029>c.jpg";
    // Small values are padded to four digits: a tab is U+0009, not U+9. Reading back depends on
    // that one spelling.
    QTest::newRow("controls") << QStringLiteral("a\tb\nc\u001bd\u007fe\u0085f\u0001.jpg")
                              << "a<U+0009>b<U+000A>c<U+001B>d<U+007F>e<U+0085>f<U+0001>.jpg";
    QTest::newRow("word joiner and invisible operators")
        << QStringLiteral("a\u2060b\u2062c.jpg") << "a<U+2060>b<U+2062>c.jpg";
    // No character is assigned to U+2065, so its category says nothing useful; it is coded because
    // Unicode lists it as ignorable by default.
    QTest::newRow("unassigned default ignorable") << QStringLiteral("a\u2065b.jpg") << "a<U+2065>b.jpg";
    // The < stays itself here, as what follows it does not spell a code.
    QTest::newRow("space and printable ASCII kept") << " !\"#$%&'()*+,-./09:;=>?@AZ[\\]^_`az{|}~"
                                                    << " !\"#$%&'()*+,-./09:;=>?@AZ[\\]^_`az{|}~";
    // Composing would join each e and its mark into U+00E9. Only the mark becomes a code; the e
    // stays readable, and with the code after it nothing is left to compose.
    QTest::newRow("decomposed accents") << QStringLiteral("e\u0301te\u0301.jpg") << "e<U+0301>te<U+0301>.jpg";
    QTest::newRow("decomposed among composed")
        << QStringLiteral("\u00e9te\u0301.jpg") << QStringLiteral("\u00e9te<U+0301>.jpg");
    // Canonical order puts the dot below, U+0323, before the acute, U+0301, so normalizing would
    // change both marks and both are coded. The codes keep the order the name has.
    QTest::newRow("marks out of order") << QStringLiteral("a\u0301\u0323.txt") << "a<U+0301><U+0323>.txt";
    // The three parts would compose to the single syllable U+D55C. The first one can stay, since
    // coding the two after it already breaks the composition.
    QTest::newRow("decomposed Hangul") << QStringLiteral("\u1112\u1161\u11ab.txt")
                                       << QStringLiteral("\u1112<U+1161><U+11AB>.txt");
    QTest::newRow("composed Hangul") << QStringLiteral("\ud55c.txt") << QStringLiteral("\ud55c.txt");
    // Here the base character itself is coded: composing replaces U+212B with U+00C5 even though
    // no mark follows it.
    QTest::newRow("Angstrom sign") << QStringLiteral("\u212b.txt") << "<U+212B>.txt";
    // The name holds the text of a code, not a zero-width space. Coding its < as U+003C keeps the
    // two apart, and reading back restores the literal text.
    QTest::newRow("a code in the name itself") << "a<U+200B>.jpg"
                                               << "a<U+003C>U+200B>.jpg";
    QTest::newRow("a code of a mark in the name itself") << "e<U+0301>.jpg"
                                                         << "e<U+003C>U+0301>.jpg";
    // Two digits are too few, eight too many, and a small u is not the display's spelling. None of
    // these would be read back as a code, so their < needs no escape.
    QTest::newRow("angle brackets that are no code") << "<a> <U+12> <U+12345678> <u+200b>.txt"
                                                     << "<a> <U+12> <U+12345678> <u+200b>.txt";
    // Codes the display never writes are plain text of a name, shown as they are.
    QTest::newRow("codes of printable characters") << "clean<U+0041>.mp3 <U+002E><U+002E><U+002F>escaped.mp3"
                                                   << "clean<U+0041>.mp3 <U+002E><U+002E><U+002F>escaped.mp3";
    // The display writes these characters as U+200B and U+00A0, with four digits. A fifth digit in
    // front makes the text an ordinary part of the name.
    QTest::newRow("codes not spelt as the display spells them") << "a<U+0200B> <U+000A0>.jpg"
                                                                << "a<U+0200B> <U+000A0>.jpg";
    QTest::newRow("empty") << ""
                           << "";
}

void TestVisibleName::shown()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(visibleName(name), shown);
    // The way back is checked on each row too, so a display that loses information fails here even
    // if it looks right.
    QCOMPARE(nameFromVisible(shown), name);
}

void TestVisibleName::readBack_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("name");
    // What a user may leave in the Rename File dialog's name box or type into a Replace box.
    QTest::newRow("as shown") << "new a<U+200B>.jpg" << QStringLiteral("new a\u200b.jpg");
    QTest::newRow("code removed") << "a.jpg"
                                  << "a.jpg";
    QTest::newRow("no-break space") << "<U+00A0>" << QStringLiteral("\u00a0");
    QTest::newRow("newline and tab") << "a<U+000A>b<U+0009>.jpg" << QStringLiteral("a\nb\t.jpg");
    QTest::newRow("a mark") << "e<U+0301>te.jpg" << QStringLiteral("e\u0301te.jpg");
    // The result must stay U+212B. Normalizing the text on the way in would give U+00C5, which is
    // the name of another file.
    QTest::newRow("a character composing replaces") << "<U+212B>.txt" << QStringLiteral("\u212b.txt");
    // The text is read once and the result is not scanned again: the code gives <, and the U+200B>
    // after it stays plain although the two now spell a code.
    QTest::newRow("a literal <") << "<U+003C>U+200B>"
                                 << "<U+200B>";
    QTest::newRow("a code beyond 16 bits") << "a<U+E0100>.jpg" << QStringLiteral("a\U000E0100.jpg");
    // Codes of characters that are never shown as codes: text of the name, never a letter, a dot,
    // a separator or a blank that trimming would have dropped.
    QTest::newRow("a letter") << "clean<U+0041>.mp3"
                              << "clean<U+0041>.mp3";
    // Read as characters these codes would give ../escaped.mp3, a path into the parent folder
    // instead of a name.
    QTest::newRow("dots and a slash") << "<U+002E><U+002E><U+002F>escaped.mp3"
                                      << "<U+002E><U+002E><U+002F>escaped.mp3";
    QTest::newRow("a backslash") << "..<U+005C>up.mp3"
                                 << "..<U+005C>up.mp3";
    QTest::newRow("a blank") << "<U+0020>a.mp3"
                             << "<U+0020>a.mp3";
    // The code is well formed, but U+1F600 is displayed as it is, so this text cannot have come
    // from the display and is kept.
    QTest::newRow("a letter beyond 16 bits") << "a<U+1F600>.jpg"
                                             << "a<U+1F600>.jpg";
    QTest::newRow("leading zeros the display never writes") << "a<U+0200B>.jpg"
                                                            << "a<U+0200B>.jpg";
    // Without the closing > there is no code, and the text is kept to the last character.
    QTest::newRow("broken code kept") << "a<U+200B.jpg"
                                      << "a<U+200B.jpg";
    QTest::newRow("lower-case code kept") << "a<u+200b>.jpg"
                                          << "a<u+200b>.jpg";
    // U+D800 is one half of a surrogate pair and no character by itself.
    QTest::newRow("surrogate code kept") << "a<U+D800>.jpg"
                                         << "a<U+D800>.jpg";
    // Unicode ends at U+10FFFF, so six digits can still be out of range.
    QTest::newRow("code past the last character kept") << "a<U+110000>.jpg"
                                                       << "a<U+110000>.jpg";
}

void TestVisibleName::readBack()
{
    QFETCH(QString, shown);
    QFETCH(QString, name);
    QCOMPARE(nameFromVisible(shown), name);
}

void TestVisibleName::twinsNeverLookAlike()
{
    // Names that look the same or nearly so: each is shown apart from every other, and reads back.
    const QStringList names{"a.jpg",
                            QStringLiteral("a\u200b.jpg"),
                            QStringLiteral("a\u200b\u200b.jpg"),
                            QStringLiteral("\u200ba.jpg"),
                            "a<U+200B>.jpg",
                            "a<U+003C>U+200B>.jpg",
                            QStringLiteral("\u00e9t\u00e9.jpg"),
                            QStringLiteral("e\u0301t\u00e9.jpg"),
                            QStringLiteral("\u00e9te\u0301.jpg"),
                            QStringLiteral("e\u0301te\u0301.jpg"),
                            QStringLiteral("\u00c5.txt"),
                            QStringLiteral("A\u030a.txt"),
                            QStringLiteral("\u212b.txt"),
                            QStringLiteral("gpj.exe"),
                            QStringLiteral("\u202egpj.exe"),
                            QStringLiteral("\u202dgpj.exe"),
                            QStringLiteral("ab.jpg"),
                            QStringLiteral("a b.jpg"),
                            QStringLiteral("a\u00a0b.jpg"),
                            QStringLiteral("a\u034fb.jpg"),
                            QStringLiteral("a\ufe0fb.jpg"),
                            QStringLiteral("a\u3164b.jpg"),
                            QStringLiteral("a\u007fb.jpg"),
                            QStringLiteral("a\u0085b.jpg"),
                            QStringLiteral("a\tb.jpg"),
                            "a<U+00A0>b.jpg",
                            "a<U+0041>b.jpg",
                            "aAb.jpg"};
    // Holds the displays met so far. Finding one again means that two different names would look
    // the same on screen.
    QSet<QString> shown;
    for (const QString& name : names) {
        const QString visible = visibleName(name);
        QVERIFY2(!shown.contains(visible), qPrintable(visible));
        shown.insert(visible);
        QCOMPARE(nameFromVisible(visible), name);
        // Nothing invisible or recomposable is left in what is shown, by Qt's own tables.
        QCOMPARE(visible.normalized(QString::NormalizationForm_C), visible);
        // The loop goes by UTF-16 units, which is enough while no name in the list lies beyond 16
        // bits. The halves of a surrogate pair have a category of their own, so a name with such a
        // character would need a check by code point.
        for (const QChar c : visible) {
            const QChar::Category category = c.category();
            // The plain space is the one separator allowed. U+3164 is a letter and U+034F a mark,
            // which these categories do not cover; the rows of shown() pin their codes.
            QVERIFY2(category != QChar::Other_Control && category != QChar::Other_Format &&
                         category != QChar::Separator_Line && category != QChar::Separator_Paragraph &&
                         (category != QChar::Separator_Space || c == QLatin1Char(' ')),
                     qPrintable(visible));
        }
    }
}

QTEST_GUILESS_MAIN(TestVisibleName)
#include "tst_visiblename.moc"
