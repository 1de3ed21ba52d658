// SPDX-License-Identifier: GPL-3.0-or-later

#include "NameOrder.h"
#include "NaturalOrder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace {
// Only the sign of a comparison result is relied on, so it is reduced to -1, 0 or 1. That lets
// results be compared with the tables and negated for swapped arguments.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Keeps the order of the input, so an index returned by naturalOrder() refers to the same position
// in names.
NameList listOf(const QStringList& names)
{
    NameList list;
    for (const QString& name : names)
        list.append(QStringView(name));
    return list;
}

// The names in the order a folder's listing is given them.
QStringList inFolderOrder(const QStringList& names)
{
    const NameList list = listOf(names);
    QStringList ordered;
    // naturalOrder() returns positions in the list and not names, so each one is looked up to get
    // the sorted listing.
    for (const quint32 index : naturalOrder(list))
        ordered << list[qsizetype(index)];
    return ordered;
}

// The same names ordered one pair at a time by the comparator, which the table above pins.
QStringList byComparator(QStringList names)
{
    // The test has to be "less than 0": with "<= 0" a name would count as smaller than itself,
    // which std::sort does not allow.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return naturalCompare(a, b) < 0; });
    return names;
}

// Names of `count` pieces each, drawn from pieces that meet every rule of the order: letters in
// both cases, digits with and without leading zeros, runs longer than a sort key, characters
// just below and above the digits, letters beyond ASCII whose folding changes their length.
QStringList drawnNames(int count, int pieces, quint32 seed)
{
    // Parts are joined without a separator, so neighbours form new runs: "1" and "0" give "10",
    // and "0" and "1" give the same text as "01".
    static const QStringList parts{"a",
                                   "A",
                                   "b",
                                   "track",
                                   "Track ",
                                   "0",
                                   "00",
                                   "1",
                                   "01",
                                   "7",
                                   "10",
                                   "9",
                                   "099",
                                   " ",
                                   "_",
                                   "!",
                                   "/",
                                   ":",
                                   ".mp3",
                                   "-",
                                   "é",
                                   "É",
                                   "ß",
                                   "SS",
                                   "ǆ",
                                   "Ω",
                                   "ω",
                                   "日本",
                                   "😀",
                                   "1234567890123",
                                   "000000000000000000001",
                                   QString(20, QLatin1Char('x'))};
    // A fixed seed yields the same names on every run, so a failure can be repeated.
    QRandomGenerator random(seed);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name;
        // bounded(pieces) gives 0 to pieces - 1, so a name has between 1 and pieces parts: 1 to 3
        // when pieces is 3. pieces must be at least 1, and no drawn name is empty.
        const int length = 1 + int(random.bounded(pieces));
        for (int k = 0; k < length; ++k)
            name += parts[int(random.bounded(int(parts.size())))];
        names << name;
    }
    return names;
}
} // namespace

// Tests two ways to the same order: naturalCompare(), which compares two names, and
// naturalOrder(), which sorts a whole list and returns indexes. The compare table fixes the rules,
// and isATotalOrder() proves on chosen names that std::sort may use the comparator. With that
// settled, the comparator serves as the reference for naturalOrder() on thousands of drawn names.
// When several tests fail, start with the compare rows, as the later ones build on them.
class TestNaturalOrder : public QObject {
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void sortsAListing();
    void isATotalOrder();
    void folderOrder_data();
    void folderOrder();
    void folderOrderAsTheComparatorOrders_data();
    void folderOrderAsTheComparatorOrders();
};

void TestNaturalOrder::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    const QString thirtyDigits = QStringLiteral("123456789012345678901234567890");
    // 2 is less than 10; a plain text comparison would put "track10" first because "1" comes
    // before "2".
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
    // When nothing but case differs, the names still must not be equal; the capital has the lower
    // code and goes first.
    QTest::newRow("case alone breaks the tie") << "A"
                                               << "a" << -1;
    QTest::newRow("prefix first") << "file"
                                  << "file1" << -1;
    QTest::newRow("number then more text") << "file1"
                                           << "file1a" << -1;
    // The runs are compared one at a time and not as a decimal fraction: 1 equals 1, then 10 is
    // greater than 9.
    QTest::newRow("each run by value") << "1.10"
                                       << "1.9" << 1;
    QTest::newRow("number at start") << "9 lives"
                                     << "10 lives" << -1;
    // Both runs have the value 1, so the count of leading zeros decides, and "x1" comes before
    // "x01".
    QTest::newRow("leading zeros same value, fewer first") << "x01"
                                                           << "x1" << 1;
    QTest::newRow("more leading zeros later") << "x001"
                                              << "x01" << 1;
    // The value is looked at before the zeros: 10 is greater than 9 although "010" begins with a
    // zero.
    QTest::newRow("value before zeros") << "x010"
                                        << "x9" << 1;
    QTest::newRow("zeros only break ties") << "x01b"
                                           << "x1a" << 1;
    // The runs disagree about who has more zeros. The first one decides, and "a01" comes after
    // "a1".
    QTest::newRow("first zero difference counts") << "a01b1"
                                                  << "a1b01" << 1;
    // A run made only of zeros has the value 0, and the shorter run goes first.
    QTest::newRow("zero is zero") << "a0"
                                  << "a00" << -1;
    // Thirty digits do not fit a 64-bit integer, so runs cannot simply be converted to numbers.
    // Without leading zeros the longer run is the greater, even against a run of nines.
    QTest::newRow("huge runs by length") << "a" + thirtyDigits << "a99999999999999999999" << 1;
    QTest::newRow("huge runs, last digit") << "a" + thirtyDigits + "1"
                                           << "a" + thirtyDigits + "2" << -1;
    // The thousand zeros add length but no value, so this compares 5 with 6.
    QTest::newRow("huge run of zeros") << "a" + QString(1000, QLatin1Char('0')) + "5"
                                       << "a6" << -1;
    // Against a character that is not a digit, a number takes its place by character code: "1"
    // comes before "_" and, in the next row, after "!".
    QTest::newRow("digit before underscore") << "a1"
                                             << "a_" << -1;
    QTest::newRow("digit after bang") << "a1"
                                      << "a!" << 1;
    // ":" directly follows "9" in ASCII, so the whole run 10 still sorts before it.
    QTest::newRow("number before colon") << "a10"
                                         << "a:" << -1;
    // É and é count as the same letter, which leaves 2 against 10 to decide.
    QTest::newRow("non-ASCII ignores case") << QString::fromUtf8("É2") << QString::fromUtf8("é10") << -1;
}

void TestNaturalOrder::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);

    QCOMPARE(sign(naturalCompare(a, b)), expected);
    // Swapping the arguments must turn the sign around; for equal names both directions give 0.
    QCOMPARE(sign(naturalCompare(b, a)), -expected);
    // The folded form orders alike wherever the folded names differ.
    if (a.toCaseFolded() != b.toCaseFolded())
        QCOMPARE(sign(naturalCompareFolded(a.toCaseFolded(), b.toCaseFolded())), expected);
}

void TestNaturalOrder::sortsAListing()
{
    // Holds three spellings of track 1. They end up as "TRACK1", "track1", "track01": case
    // separates the first two, and the leading zero sends the third behind both. "track.mp3"
    // precedes them because the dot sorts before digits.
    QStringList names{"track10.mp3", "Track2.mp3",  "track1.mp3", "track01.mp3", "TRACK1.mp3",
                      "track.mp3",   "track2b.mp3", "intro.mp3",  "Outro.mp3",   "track100.mp3"};
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return naturalCompare(a, b) < 0; });
    const QStringList expected{"intro.mp3",   "Outro.mp3",  "track.mp3",   "TRACK1.mp3",  "track1.mp3",
                               "track01.mp3", "Track2.mp3", "track2b.mp3", "track10.mp3", "track100.mp3"};
    QCOMPARE(names, expected);
}

// std::sort on an order that is not strict and transitive is undefined behaviour; check every
// pair and triple of names chosen to meet each rule of the order.
void TestNaturalOrder::isATotalOrder()
{
    const QStringList names{
        "",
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
        QString::fromUtf8("é1"),
        QString::fromUtf8("É01"),
        "a" + QString(40, '9'),
        "a1" + QString(39, '0'),
        QString(25, '0'),
        "a 1",
        "a 01",
        "a1 ",
    };
    for (const QString& a : names) {
        for (const QString& b : names) {
            const int ab = sign(naturalCompare(a, b));
            // Also covers a name paired with itself, where the result can only be 0.
            QVERIFY2(ab == -sign(naturalCompare(b, a)), qPrintable(a + " / " + b));
            // Only identical names may tie, so "1" and "01" or "a" and "A" must be told apart.
            // This gives every set of names exactly one sorted order.
            QVERIFY2((ab == 0) == (a == b), qPrintable(a + " / " + b));
            const QString foldedA = a.toCaseFolded();
            const QString foldedB = b.toCaseFolded();
            const int folded = sign(naturalCompareFolded(foldedA, foldedB));
            QVERIFY2((folded == 0) == (foldedA == foldedB), qPrintable(a + " / " + b));
            // Folding may hide a difference of case alone, as between "a1" and "A1", and the
            // folded result is then 0. In all other cases it must agree with the full comparison.
            if (folded != 0)
                QVERIFY2(folded == ab, qPrintable(a + " / " + b));
        }
    }
    for (const QString& a : names) {
        for (const QString& b : names) {
            // Transitivity matters only where a sorts before b, so other pairs are skipped before
            // the third loop over all names.
            if (naturalCompare(a, b) >= 0)
                continue;
            for (const QString& c : names) {
                if (naturalCompare(b, c) < 0)
                    QVERIFY2(naturalCompare(a, c) < 0, qPrintable(a + " < " + b + " < " + c));
            }
        }
    }
}

void TestNaturalOrder::folderOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a listing") << QStringList{"track10.mp3", "Track2.mp3",  "track1.mp3", "track01.mp3", "TRACK1.mp3",
                                              "track.mp3",   "track2b.mp3", "intro.mp3",  "Outro.mp3",   "track100.mp3"}
                               << QStringList{"intro.mp3",   "Outro.mp3",   "track.mp3",  "TRACK1.mp3",
                                              "track1.mp3",  "track01.mp3", "Track2.mp3", "track2b.mp3",
                                              "track10.mp3", "track100.mp3"};
    // Apart from case the names agree for 17 characters and differ only from the number on. 9
    // comes before 10, "09" goes behind both plain 9s, and of those two the one with the capital M
    // is first.
    QTest::newRow("alike for more than a key") << QStringList{"My Holiday Photo 10.jpg", "my holiday photo 9.jpg",
                                                              "My Holiday Photo 09.jpg", "My holiday photo 9.JPG"}
                                               << QStringList{"My holiday photo 9.JPG", "my holiday photo 9.jpg",
                                                              "My Holiday Photo 09.jpg", "My Holiday Photo 10.jpg"};
    // The number begins at the sixteenth character, after a prefix that is the same in all names.
    // Behind an equal 3, the end of the name comes first, then a blank, then a letter.
    QTest::newRow("numbers past a key's end")
        << QStringList{"abcdefghijklmn 100", "abcdefghijklmn 20", "abcdefghijklmn 3", "abcdefghijklmn 3 b",
                       "abcdefghijklmn 3a"}
        << QStringList{"abcdefghijklmn 3", "abcdefghijklmn 3 b", "abcdefghijklmn 3a", "abcdefghijklmn 20",
                       "abcdefghijklmn 100"};
    // The length of the run decides: 299 nines, then 300 ones, then 301 digits. Such lengths
    // exceed 255, so one byte could not hold them.
    QTest::newRow("runs of three hundred digits")
        << QStringList{"a" + QString(300, QLatin1Char('1')), "a" + QString(299, QLatin1Char('9')),
                       "a" + QString(300, QLatin1Char('1')) + "0"}
        << QStringList{"a" + QString(299, QLatin1Char('9')), "a" + QString(300, QLatin1Char('1')),
                       "a" + QString(300, QLatin1Char('1')) + "0"};
    // Letters beyond ASCII sort after "z", so "éa" is not placed next to "ea". Case is ignored
    // among them, which puts "éa" before "Éb".
    QTest::newRow("beyond ASCII") << QStringList{"Éb", "éa", "ea", "Ω1", "ω01", "z"}
                                  << QStringList{"ea", "z", "éa", "Éb", "Ω1", "ω01"};
    QTest::newRow("one name") << QStringList{"only.mp3"} << QStringList{"only.mp3"};
    // An empty list must give an empty order and not fail.
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestNaturalOrder::folderOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QCOMPARE(inFolderOrder(names), expected);
}

void TestNaturalOrder::folderOrderAsTheComparatorOrders_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("short names") << drawnNames(4000, 3, 1);
    QTest::newRow("long names") << drawnNames(4000, 12, 2);
    // There are 32 parts, so one or two of them make at most 32 + 1024 = 1056 different names.
    // Drawing 20000 therefore repeats many names exactly.
    QTest::newRow("few pieces, many alike") << drawnNames(20000, 2, 3);
    QStringList shared;
    // Seven prefixes share about 4285 names each, and the numbers run downwards, from "Holiday
    // Photos 0 - IMG_30000.JPG" to "Holiday Photos 4 - IMG_0001.JPG". The width of 4 adds leading
    // zeros only below 1000.
    for (int i = 0; i < 30000; ++i)
        shared << QStringLiteral("Holiday Photos %1 - IMG_%2.JPG").arg(i % 7).arg(30000 - i, 4, 10, QLatin1Char('0'));
    QTest::newRow("a long prefix shared by thousands") << shared;
}

void TestNaturalOrder::folderOrderAsTheComparatorOrders()
{
    QFETCH(QStringList, names);
    // Compares names and not indexes. Repeated names may come out in either order on both sides,
    // but as only identical names tie, that cannot show in the result.
    QCOMPARE(inFolderOrder(names), byComparator(names));
}

// Provides a QCoreApplication without any GUI, which is enough because only strings are sorted
// here.
QTEST_GUILESS_MAIN(TestNaturalOrder)
#include "tst_naturalorder.moc"
