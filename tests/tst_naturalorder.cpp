// SPDX-License-Identifier: GPL-3.0-or-later

#include "CollationOracle.h"
#include "NameOrder.h"
#include "NaturalOrder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// Checks the order in which NaturalOrder lists file names, under the code-point order of the C
// locale and under the collations of other locales. The helpers send the same names down three
// paths: a whole list sorted at once, a list sorted while it grows, and std::sort with the
// pairwise comparator. The tests then demand one and the same sequence from them. Expected results
// come from hand-written lists, from the laws a total order must obey, and from ICU through
// IcuCollation. Larger inputs are drawn from fixed seeds, so a failing row fails again with the
// same names.
int sign(int value)
{
    // Only the sign of a comparison has meaning. Reducing it to -1, 0 or 1 lets results be
    // compared with each other and negated.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Keeps the order of the input, so position i in the list is names[i] and an index from the sort
// leads back to its name.
NameList listOf(const QStringList& names)
{
    NameList list;
    for (const QString& name : names)
        list.append(name);
    return list;
}

// The names in the order a folder's listing is given them.
QStringList inFolderOrder(const QStringList& names, const NaturalOrder& order)
{
    const NameList list = listOf(names);
    QStringList ordered;
    // The sort yields positions in the list and moves no name, so each position is looked up in
    // the same list it was computed from.
    for (const quint32 index : naturalOrder(list, order))
        ordered << list[qsizetype(index)];
    return ordered;
}

// The same names as a folder read in runs gives them: handed over while the list grows.
QStringList readInRuns(const QStringList& names, const NaturalOrder& order)
{
    NameList list;
    NameSorter sorter(order);
    for (const QString& name : names) {
        list.append(name);
        // The sorter sees the whole list so far after each name and must be given that same list
        // to the end. finish comes last, once nothing more is appended.
        sorter.read(list);
    }
    QStringList ordered;
    for (const quint32 index : sorter.finish(list).order)
        ordered << list[qsizetype(index)];
    return ordered;
}

// The same names ordered one pair at a time by the comparator.
QStringList byComparator(QStringList names, const NaturalOrder& order)
{
    // The comparator is usable here only because it is strict and transitive, which isATotalOrder
    // checks. As it calls only identical names equal, the result does not depend on std::sort
    // being unstable.
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    return names;
}

// Feeding the expected list in backwards means that a sort which leaves its input alone fails for
// every list of two names or more.
QStringList reversed(QStringList names)
{
    std::reverse(names.begin(), names.end());
    return names;
}

// Names drawn from printable ASCII pieces that meet every rule of the keys: letters in both cases,
// punctuation of each kind, numbers with and without leading zeros at each of ICU's encodings
// (up to 73, 10233 and 1042489, then pairs of digits), runs longer than a key's part.
QStringList drawnAsciiNames(int count, int pieces, quint32 seed)
{
    // The numbers come in neighbours on both sides of each limit: 73 and 74, 10233 and 10234,
    // 1042489 and 1042490. Joined pieces make further numbers, such as "10" and "7" giving 107.
    static const QStringList parts{"a",
                                   "A",
                                   "b",
                                   "I",
                                   "i",
                                   "track",
                                   "Track ",
                                   "0",
                                   "00",
                                   "1",
                                   "01",
                                   "7",
                                   "10",
                                   "73",
                                   "74",
                                   "099",
                                   "10233",
                                   "10234",
                                   "1042489",
                                   "1042490",
                                   "123456789012",
                                   " ",
                                   "_",
                                   "-",
                                   ".",
                                   ",",
                                   "!",
                                   "~",
                                   "'",
                                   "(",
                                   ")",
                                   "/",
                                   ":",
                                   "[",
                                   "{",
                                   "@",
                                   "#",
                                   ".mp3",
                                   "zz",
                                   QString(20, QLatin1Char('x')),
                                   QString(40, QLatin1Char('9'))};
    // A generator with a given seed repeats its sequence, so the same arguments produce the same
    // names on each run.
    QRandomGenerator random(seed);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name;
        // bounded() excludes its upper limit, so a name has from 1 to pieces parts. No part is
        // empty, and so no name is either.
        for (int k = 1 + int(random.bounded(pieces)); k > 0; --k)
            name += parts[int(random.bounded(int(parts.size())))];
        names << name;
    }
    // Different draws can meet in one name, as "0" + "0" and "00" do, so the list may be shorter
    // than count.
    names.removeDuplicates();
    return names;
}

// The same with pieces beyond ASCII: accents composed and not, letters whose folding changes
// their length, other scripts' digits, a supplementary character, control characters.
QStringList drawnNames(int count, int pieces, quint32 seed)
{
    QStringList names = drawnAsciiNames(count, pieces, seed);
    static const QStringList others{"é",    "É", "e\u0301", "ß",  "SS", "ǆ",    "Ω",  "ω",      "İ", "ı",
                                    "日本", "😀", "٢",       "١٠", "９", "１０", "\t", "\u200b", "Ä", "å"};
    // The offset gives this generator another sequence than the one that drew the names from seed.
    QRandomGenerator random(seed + 1000);
    for (QString& name : names) {
        // About one name in three gets a single piece, at any position from the front to the end;
        // the + 1 makes the end reachable. The names are still ASCII at this point, so an
        // insertion cannot split a surrogate pair.
        if (random.bounded(3) == 0)
            name.insert(int(random.bounded(int(name.size()) + 1)), others[int(random.bounded(int(others.size())))]);
    }
    names.removeDuplicates();
    return names;
}

// Every locale listed here must allow quick keys, as quickKeysWhereTheLocaleAllows demands. The
// byte-for-byte test relies on that, so a locale without them belongs in the separate rows
// instead.
const char* const quickLocales[] = {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "sv_SE.UTF-8",
                                    "tr_TR.UTF-8", "ja_JP.UTF-8", "el_GR.UTF-8"};
} // namespace

// Runs from the small to the large: single pairs, short listings, the laws of the order, the bytes
// of the sort keys, then whole folders of drawn names. A fault in the comparator tends to show in
// the early slots, and one in the sorting paths alone in the later ones.
class TestNaturalOrder : public QObject {
    Q_OBJECT

private slots:
    void codePointCompare_data();
    void codePointCompare();
    void folderOrder_data();
    void folderOrder();
    void isATotalOrder_data();
    void isATotalOrder();
    void quickKeysWhereTheLocaleAllows_data();
    void quickKeysWhereTheLocaleAllows();
    void quickKeysAreIcuKeys_data();
    void quickKeysAreIcuKeys();
    void asciiOrderIsIcuOrder_data();
    void asciiOrderIsIcuOrder();
    void folderOrderAsTheComparatorOrders_data();
    void folderOrderAsTheComparatorOrders();
};

// The C locale's order, pair by pair, as it has always been.
void TestNaturalOrder::codePointCompare_data()
{
    // The expected value is the sign of comparing a with b: -1 puts a first.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    // Thirty digits do not fit in 64 bits, so a run must be compared by its digits and not by a
    // converted number.
    const QString thirtyDigits = QStringLiteral("123456789012345678901234567890");
    QTest::newRow("numbers by value") << "track2"
                                      << "track10" << -1;
    QTest::newRow("numbers by value, reversed") << "track10"
                                                << "track2" << 1;
    QTest::newRow("ignores case") << "Track2"
                                  << "track10" << -1;
    QTest::newRow("letters ignore case") << "apple"
                                         << "Banana" << -1;
    QTest::newRow("equal") << "track1"
                           << "track1" << 0;
    // Ignoring case the two are equal; the tie goes to the lower code point, and 'A' (65) is below
    // 'a' (97).
    QTest::newRow("case alone breaks the tie") << "A"
                                               << "a" << -1;
    QTest::newRow("prefix first") << "file"
                                  << "file1" << -1;
    QTest::newRow("number then more text") << "file1"
                                           << "file1a" << -1;
    // The dot ends the first number, so this is 1 and 1, then 10 against 9, and not the decimal
    // 1.10 against 1.9.
    QTest::newRow("each run by value") << "1.10"
                                       << "1.9" << 1;
    QTest::newRow("number at start") << "9 lives"
                                     << "10 lives" << -1;
    QTest::newRow("leading zeros same value, fewer first") << "x01"
                                                           << "x1" << 1;
    QTest::newRow("more leading zeros later") << "x001"
                                              << "x01" << 1;
    QTest::newRow("value before zeros") << "x010"
                                        << "x9" << 1;
    // 01 and 1 have one value, so the comparison goes on, and b after a settles it before the
    // zeros are considered.
    QTest::newRow("zeros only break ties") << "x01b"
                                           << "x1a" << 1;
    // The names differ in nothing but zeros, in both runs and in opposite ways. The first run
    // decides, and "01" comes after "1".
    QTest::newRow("first zero difference counts") << "a01b1"
                                                  << "a1b01" << 1;
    QTest::newRow("zero is zero") << "a0"
                                  << "a00" << -1;
    QTest::newRow("huge runs by length") << "a" + thirtyDigits << "a99999999999999999999" << 1;
    QTest::newRow("huge runs, last digit") << "a" + thirtyDigits + "1"
                                           << "a" + thirtyDigits + "2" << -1;
    // A thousand leading zeros add nothing to the value, so this is 5 against 6, although the run
    // is far longer.
    QTest::newRow("huge run of zeros") << "a" + QString(1000, QLatin1Char('0')) + "5"
                                       << "a6" << -1;
    QTest::newRow("digit before underscore") << "a1"
                                             << "a_" << -1;
    QTest::newRow("digit after bang") << "a1"
                                      << "a!" << 1;
    // The ':' directly follows '9' in ASCII, so a number sorts just before it, whatever its
    // length.
    QTest::newRow("number before colon") << "a10"
                                         << "a:" << -1;
    QTest::newRow("non-ASCII ignores case") << QString::fromUtf8("É2") << QString::fromUtf8("é10") << -1;
    // Digits of every script are numbers: Arabic-Indic, full-width, Devanagari.
    QTest::newRow("Arabic-Indic digits by value")
        << QString::fromUtf8("chapter٢") << QString::fromUtf8("chapter١٠") << -1;
    QTest::newRow("full-width digits by value")
        << QString::fromUtf8("chapter９") << QString::fromUtf8("chapter１０") << -1;
    // The Devanagari digit is 3 and stands before 12, though its code point lies above every ASCII
    // digit.
    QTest::newRow("scripts mixed, by value") << QString::fromUtf8("track ३") << "track 12" << -1;
    QTest::newRow("same value, ASCII digits first") << "track 3" << QString::fromUtf8("track ३") << -1;
    // By its own code point the Arabic-Indic digit would come after ':'. It takes the place of a
    // number among the signs, as an ASCII digit does.
    QTest::newRow("another script's digit still before a colon") << QString::fromUtf8("a٥") << "a:" << -1;
}

void TestNaturalOrder::codePointCompare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    const NaturalOrder order("C");
    // Guards the rows below: they hold for the code-point order and would mean little under a
    // collation.
    QVERIFY(order.isCodePointOrder());
    QCOMPARE(sign(order.compare(a, b)), expected);
    // Swapping the names must turn the result round, so each row also covers its mirror image.
    QCOMPARE(sign(order.compare(b, a)), -expected);
    // The comparison of UTF-8 bytes has to reach the same verdict as the one of QStrings.
    QCOMPARE(sign(order.compareUtf8(a.toUtf8(), b.toUtf8())), expected);
}

// Each row is a complete listing in its right order. The lists built first apply to all four
// locales of the loop; the rows after them show where locales differ.
void TestNaturalOrder::folderOrder_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QStringList>("expected");

    // The cases of the code-point order that every locale keeps.
    const QStringList listing{"intro.mp3",   "Outro.mp3",  "track.mp3",   "TRACK1.mp3",  "track1.mp3",
                              "track01.mp3", "Track2.mp3", "track2b.mp3", "track10.mp3", "track100.mp3"};
    // The C order alone: the three names with the value 9 differ first in their zeros and then in
    // case, so 09 comes last of them.
    const QStringList alike{"My holiday photo 9.JPG", "my holiday photo 9.jpg", "My Holiday Photo 09.jpg",
                            "My Holiday Photo 10.jpg"};
    // Fourteen letters and a blank come before the number, which starts only at the 16th
    // character. Whatever is decided on the first part of a key has to be carried on correctly
    // beyond it.
    const QStringList pastAKey{"abcdefghijklmn 3", "abcdefghijklmn 3 b", "abcdefghijklmn 3a", "abcdefghijklmn 20",
                               "abcdefghijklmn 100"};
    // The twenty nines already exceed an unsigned 64-bit integer, and the two longer numbers
    // differ in their last digit alone.
    const QStringList longRuns{"a99999999999999999999", "a123456789012345678901234567890",
                               "a123456789012345678901234567891"};
    // The months 1 and 01 are equal in value, so the days decide: 2 before 15. The zero in "01" is
    // never consulted.
    const QStringList dates{"2023-12-31 report.pdf", "2024-1-2 report.pdf", "2024-01-15 report.pdf"};
    const QStringList discs{"CD1-Track9.flac", "CD1-Track10.flac", "CD2-Track1.flac"};
    // The three spellings of 7 stay together, and "7a" follows them all because further text
    // outranks a difference in zeros.
    const QStringList zeros{"7", "07", "007", "7a"};
    for (const char* locale : {"C", "POSIX", "C.UTF-8", "en_US.UTF-8"}) {
        const QByteArray name(locale);
        QTest::addRow("%s: a listing", locale) << name << listing;
        QTest::addRow("%s: numbers past a key's end", locale) << name << pastAKey;
        QTest::addRow("%s: twenty and thirty digits by value", locale) << name << longRuns;
        QTest::addRow("%s: dates", locale) << name << dates;
        QTest::addRow("%s: discs and tracks", locale) << name << discs;
        QTest::addRow("%s: one value, fewer zeros first", locale) << name << zeros;
        QTest::addRow("%s: one name", locale) << name << QStringList{"only.mp3"};
        // An empty folder must give an empty order from every path.
        QTest::addRow("%s: none", locale) << name << QStringList{};
    }
    // Where the two part: code points put every accented name after z, and a digit between '/'
    // and ':'; the collation puts accents beside their letters and digits after punctuation.
    QTest::newRow("C: beyond ASCII after z") << QByteArray("C") << QStringList{"ea", "z", "éa", "Éb", "Ω1", "ω01"};
    // In a collation é sorts as an e with a lesser difference, so "éa" follows "ea" directly and
    // "Éb" still precedes "z".
    QTest::newRow("en_US: beyond ASCII beside its letters")
        << QByteArray("en_US.UTF-8") << QStringList{"ea", "éa", "Éb", "z", "Ω1", "ω01"};
    QTest::newRow("C: digits among punctuation")
        << QByteArray("C") << QStringList{"a!", "a.b", "a1", "a10", "a:", "a_"};
    QTest::newRow("en_US: punctuation before digits")
        << QByteArray("en_US.UTF-8") << QStringList{"a_", "a:", "a!", "a.b", "a1", "a10"};
    // Length decides before any digit does: 299 nines, then 300 ones, then 301 digits. A
    // comparison from the left would put the nines last.
    QTest::newRow("C: runs of three hundred digits by length")
        << QByteArray("C")
        << QStringList{"a" + QString(299, QLatin1Char('9')), "a" + QString(300, QLatin1Char('1')),
                       "a" + QString(300, QLatin1Char('1')) + "0"};
    // ICU reads a number 254 digits at a time, as file managers do.
    QTest::newRow("en_US: runs of three hundred digits as ICU splits them")
        << QByteArray("en_US.UTF-8")
        << QStringList{"a" + QString(300, QLatin1Char('1')), "a" + QString(300, QLatin1Char('1')) + "0",
                       "a" + QString(299, QLatin1Char('9'))};
    // ICU reads 9 and 09 as one number, so letter case tells them apart before the zeros do.
    QTest::newRow("C: alike for more than a key") << QByteArray("C") << alike;
    // All three 9s are equal at first, so the earliest difference in case decides, capitals first:
    // "My H", then "My h", then "my h". That puts 09 in front here and last under C.
    QTest::newRow("en_US: alike for more than a key")
        << QByteArray("en_US.UTF-8")
        << QStringList{"My Holiday Photo 09.jpg", "My holiday photo 9.JPG", "my holiday photo 9.jpg",
                       "My Holiday Photo 10.jpg"};
    QTest::newRow("C: case ties, zeros before case") << QByteArray("C") << QStringList{"x1b", "x01B", "X1C"};
    // B against b is looked at before 01 against 1, so "x01B" leads; under C the zeros count first
    // and "x1b" leads. "X1C" is last in both, since c comes after b.
    QTest::newRow("en_US: case ties, case before zeros")
        << QByteArray("en_US.UTF-8") << QStringList{"x01B", "x1b", "X1C"};

    // A German desktop, as Dolphin, Nautilus and Thunar list the folder.
    QTest::newRow("de_DE: umlauts and accents beside their letters")
        << QByteArray("de_DE.UTF-8")
        << QStringList{"Äpfel",   "apple",          "eagle",  "éclair",  "emile", "Émile", "Ofen",
                       "Ölkanne", "Österreich.txt", "track9", "track10", "Zebra", "zoo",   "zz.txt"};
    // With ß read as ss the words are alike, and the numbers 2, 10 and 11 settle the order across
    // both spellings.
    QTest::newRow("de_DE: ß as ss") << QByteArray("de_DE.UTF-8")
                                    << QStringList{"Straße 2.txt", "Strasse 10.txt", "Straße 11.txt"};
    // The names differ in their first letter's dot and case, but those count for less than the
    // numbers 4, 5 and 6.
    QTest::newRow("de_DE: İ as I with a dot")
        << QByteArray("de_DE.UTF-8") << QStringList{"istanbul 4.txt", "İstanbul 5.txt", "Istanbul 6.txt"};
    QTest::newRow("de_DE: Ångström beside angle")
        << QByteArray("de_DE.UTF-8") << QStringList{"angle", "Ångström", "Bach", "zz.txt"};
    // The é occurs both as one character and as e with a combining accent. Both take one place, so
    // 2, 3, 4 and 10 decide.
    QTest::newRow("de_DE: an accent composed or not, one place")
        << QByteArray("de_DE.UTF-8") << QStringList{"cafe 2", "café 3", "cafe\u0301 4", "cafe 10"};
    // The two middle names each have one accent. Read from the left, the first difference is o
    // against ô, so "coté" precedes "côte".
    QTest::newRow("fr_FR: accents from the first letter on")
        << QByteArray("fr_FR.UTF-8") << QStringList{"cote", "coté", "côte", "côté"};
    // Read from the right, the first difference is e against é, so "côte" now precedes "coté".
    QTest::newRow("fr_CA: accents from the last letter on")
        << QByteArray("fr_CA.UTF-8") << QStringList{"cote", "côte", "coté", "côté"};
    // The letters å, ä and ö stand on their own after z, in that order, so "Ödla" comes before
    // "öl" by its d and not by its capital.
    QTest::newRow("sv_SE: å, ä and ö after z")
        << QByteArray("sv_SE.UTF-8") << QStringList{"apple", "vals", "wok", "zebra", "ångström", "äpple", "Ödla", "öl"};
    QTest::newRow("tr_TR: ç after c, ı and I before i and İ")
        << QByteArray("tr_TR.UTF-8")
        << QStringList{"cam", "çay", "dere", "ılık.txt", "Istanbul 6.txt", "istanbul 4.txt", "İstanbul 5.txt"};
    // The values run 2, 3, 9, 10, 11, 12 while the scripts alternate, so sorting by script or by
    // code point would break the row.
    QTest::newRow("de_DE: other scripts' digits by value")
        << QByteArray("de_DE.UTF-8")
        << QStringList{"chapter 2", "chapter ٣", "chapter ９", "chapter 10", "chapter １１", "chapter ١٢"};
    QTest::newRow("ar_EG: Arabic-Indic digits by value")
        << QByteArray("ar_EG.UTF-8") << QStringList{"فصل ٢", "فصل ٩", "فصل ١٠", "فصل ١٠٠"};
}

void TestNaturalOrder::folderOrder()
{
    QFETCH(QByteArray, locale);
    QFETCH(QStringList, expected);
    const NaturalOrder order(locale);
    // For the locales in this table a leading capital C, or the name POSIX, marks the code-point
    // order. A new row with another name starting with C would have to be a code-point one too.
    QCOMPARE(order.isCodePointOrder(), locale.startsWith('C') || locale == "POSIX");
    QCOMPARE(inFolderOrder(reversed(expected), order), expected);
    // The pairwise comparator must agree with the sorted listing, as the two reach their result by
    // different ways.
    QCOMPARE(byComparator(reversed(expected), order), expected);
    if (!order.isCodePointOrder()) {
        // The desktop's own order, where the names differ to ICU at all.
        const IcuCollation icu(order.collationLocale().constData());
        // Without a working collator the comparison that follows would say nothing about the
        // order.
        QVERIFY(icu.ok());
        QCOMPARE(icu.sorted(reversed(expected)), expected);
    }
}

// std::sort on an order that is not strict and transitive is undefined behaviour; check every
// pair and triple of names chosen to meet each rule of the order.
void TestNaturalOrder::isATotalOrder_data()
{
    // One locale stands for each kind of comparison: code points, a collation, one with its own
    // rules for i and ı, and one where ASCII names have no quick keys.
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("C") << QByteArray("C");
    QTest::newRow("en_US") << QByteArray("en_US.UTF-8");
    QTest::newRow("tr_TR") << QByteArray("tr_TR.UTF-8");
    QTest::newRow("da_DK, without quick keys") << QByteArray("da_DK.UTF-8");
}

void TestNaturalOrder::isATotalOrder()
{
    QFETCH(QByteArray, locale);
    const NaturalOrder order(locale);
    const QStringList names{"",
                            "a",
                            "A",
                            "b",
                            "a1",
                            "a01",
                            "a001",
                            "a1a",
                            "a01a",
                            "a1b",
                            "a2",
                            "a10",
                            "a010",
                            "a9",
                            "a_",
                            "a!",
                            "a:",
                            "a/",
                            "1",
                            "01",
                            "0",
                            "00",
                            "x1y2",
                            "x01y1",
                            "x1y02",
                            "x1y01",
                            "X1Y2",
                            "a1.10",
                            "a1.9",
                            "a01.9",
                            "1a",
                            "10",
                            "aa",
                            "Aa",
                            QString::fromUtf8("é1"),
                            QString::fromUtf8("É01"),
                            QString::fromUtf8("e\u03011"),
                            QString::fromUtf8("a١"),
                            QString::fromUtf8("a\u200b1"),
                            QString::fromUtf8("İ"),
                            QString::fromUtf8("ı"),
                            "I",
                            "i",
                            "a" + QString(40, '9'),
                            "a1" + QString(39, '0'),
                            QString(25, '0'),
                            "a 1",
                            "a 01",
                            "a1 "};
    for (const QString& a : names) {
        for (const QString& b : names) {
            const int ab = sign(order.compare(a, b));
            // A pair of the same name is included, where the result must be 0, its own opposite.
            QVERIFY2(ab == -sign(order.compare(b, a)), qPrintable(a + " / " + b));
            // Only identical names may be equal. Names that a collation may see as one, such as é
            // composed and not, still need a fixed order, or their places would depend on the
            // input.
            QVERIFY2((ab == 0) == (a == b), qPrintable(a + " / " + b));
            QVERIFY2(ab == sign(order.compareUtf8(a.toUtf8(), b.toUtf8())), qPrintable(a + " / " + b));
        }
    }
    // Transitivity is worth checking only where a precedes b and b precedes c; the other triples
    // are skipped. The cost grows with the cube of the number of names, up to 49 × 49 × 49 here,
    // so the list should stay short.
    for (const QString& a : names) {
        for (const QString& b : names) {
            if (order.compare(a, b) >= 0)
                continue;
            for (const QString& c : names) {
                if (order.compare(b, c) < 0)
                    QVERIFY2(order.compare(a, c) < 0, qPrintable(a + " < " + b + " < " + c));
            }
        }
    }
}

void TestNaturalOrder::quickKeysWhereTheLocaleAllows_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<bool>("quick");
    for (const char* locale : quickLocales)
        QTest::newRow(locale) << QByteArray(locale) << true;
    // Letters that pair: Danish aa, Czech ch, Hungarian cs. Names of ASCII take ICU's keys there.
    QTest::newRow("da_DK") << QByteArray("da_DK.UTF-8") << false;
    QTest::newRow("cs_CZ") << QByteArray("cs_CZ.UTF-8") << false;
    QTest::newRow("hu_HU") << QByteArray("hu_HU.UTF-8") << false;
}

void TestNaturalOrder::quickKeysWhereTheLocaleAllows()
{
    QFETCH(QByteArray, locale);
    QFETCH(bool, quick);
    // Checked in both directions: losing quick keys in a listed locale fails, and so does claiming
    // them where letters pair.
    QCOMPARE(NaturalOrder(locale).hasQuickKeys(), quick);
}

void TestNaturalOrder::quickKeysAreIcuKeys_data()
{
    QTest::addColumn<QByteArray>("locale");
    for (const char* locale : quickLocales)
        QTest::newRow(locale) << QByteArray(locale);
}

// The radix path's keys of printable ASCII names, byte for byte ICU's first level.
void TestNaturalOrder::quickKeysAreIcuKeys()
{
    QFETCH(QByteArray, locale);
    const NaturalOrder order(locale);
    // The primary strength leaves out accents, case and other lesser differences, so its keys hold
    // the first level alone.
    const IcuCollation primary(order.collationLocale().constData(), UCOL_PRIMARY);
    QVERIFY(primary.ok());
    for (const QString& name : drawnAsciiNames(3000, 6, 7)) {
        // One byte per character with nothing lost, because the drawn names are all ASCII.
        const QByteArray bytes = name.toLatin1();
        QVERIFY2(order.hasQuickKey(bytes), qPrintable(name));
        // The buffer grows with the name and starts out as zeros, so the bytes after a shorter key
        // remain zero and mark its end.
        QByteArray key(4 * bytes.size() + 32, '\0');
        order.quickKey(bytes, 0, reinterpret_cast<uchar*>(key.data()), key.size());
        // The key ends at its first zero byte. qstrnlen stops at the buffer's size, so a missing
        // zero cannot lead it past the end.
        key.truncate(qstrnlen(key.constData(), key.size()));
        // Hex with blanks between the bytes makes a failure readable.
        QCOMPARE(key.toHex(' '), primary.primary(name).toHex(' '));
        // A part from the middle is the same bytes.
        QByteArray part(16, '\0');
        // Asks for 16 bytes from offset 5, as when sorting goes on past the part already compared.
        order.quickKey(bytes, 5, reinterpret_cast<uchar*>(part.data()), part.size());
        // Near the end of a key the part is shorter. For a key of 9 bytes it must hold bytes 5 to
        // 8 and then zeros, and for one of 5 or fewer it must be all zeros.
        QCOMPARE(part.left(qstrnlen(part.constData(), 16)), key.mid(5, 16));
    }
}

void TestNaturalOrder::asciiOrderIsIcuOrder_data()
{
    QTest::addColumn<QByteArray>("locale");
    for (const char* locale : quickLocales)
        QTest::newRow(locale) << QByteArray(locale);
    // Without quick keys here, the names take the other way to an order, and the result must still
    // be that of ICU.
    QTest::newRow("da_DK") << QByteArray("da_DK.UTF-8");
}

// The whole order of random ASCII names, radix sort and runs included, as ICU orders them.
void TestNaturalOrder::asciiOrderIsIcuOrder()
{
    QFETCH(QByteArray, locale);
    const NaturalOrder order(locale);
    const IcuCollation icu(order.collationLocale().constData());
    // Up to 80000 different names of one to five pieces: enough to go through the sort for large
    // lists, not just the comparison of pairs.
    QStringList names = drawnAsciiNames(80000, 5, 11);
    const QStringList expected = icu.sorted(names);
    QCOMPARE(inFolderOrder(names, order), expected);
    // Reading in runs must end in the same order as sorting the finished list, wherever the runs
    // happened to be cut.
    QCOMPARE(readInRuns(names, order), expected);
}

void TestNaturalOrder::folderOrderAsTheComparatorOrders_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QStringList>("names");
    for (const char* locale : {"C", "en_US.UTF-8", "tr_TR.UTF-8", "da_DK.UTF-8"}) {
        QTest::addRow("%s: short names", locale) << QByteArray(locale) << drawnNames(4000, 3, 1);
        QTest::addRow("%s: long names", locale) << QByteArray(locale) << drawnNames(4000, 12, 2);
        // From 41 pieces at most 41 + 41 × 41 = 1722 names can be made, so the 20000 draws shrink
        // to a dense set in which many names differ by a zero or a letter's case alone.
        QTest::addRow("%s: few pieces, many alike", locale) << QByteArray(locale) << drawnNames(20000, 2, 3);
        QTest::addRow("%s: runs of a large folder", locale) << QByteArray(locale) << drawnNames(120000, 4, 4);
    }
    // The names split into seven groups by i % 7, each of about 4286 names that agree in their
    // first 23 characters, so almost every decision falls late in the name.
    QStringList shared;
    for (int i = 0; i < 30000; ++i)
        shared << QStringLiteral("Holiday Photos %1 - IMG_%2.JPG").arg(i % 7).arg(30000 - i, 4, 10, QLatin1Char('0'));
    QTest::newRow("C: a long prefix shared by thousands") << QByteArray("C") << shared;
    QTest::newRow("de_DE: a long prefix shared by thousands") << QByteArray("de_DE.UTF-8") << shared;
}

void TestNaturalOrder::folderOrderAsTheComparatorOrders()
{
    QFETCH(QByteArray, locale);
    QFETCH(QStringList, names);
    const NaturalOrder order(locale);
    // The comparator is the reference here, which covers the C locale and names beyond ASCII as
    // well. The earlier tests check that comparator on its own, so a failure here points to the
    // sorting paths.
    const QStringList expected = byComparator(names, order);
    QCOMPARE(inFolderOrder(names, order), expected);
    // The sorter is filled one name at a time, so with 120000 names it has to combine many stages
    // of the list into one order.
    QCOMPARE(readInRuns(names, order), expected);
}

// This main creates a QCoreApplication and no GUI, so the tests need no display. The .moc file has
// to follow because the test class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestNaturalOrder)
#include "tst_naturalorder.moc"
