// SPDX-License-Identifier: GPL-3.0-or-later

// The text helpers every rule leans on: blanks-only trimming, left cuts, case folding, and the
// user's locale as the environment names it.
#include "LocaleScope.h"
#include "Text.h"
#include "UserLocale.h"

#include <map>

#include <QtTest>

// Checks free functions for text and locale names against tables of input and expected output. Qt
// Test calls the slot ending in _data first, then the slot of the same name once for each row,
// where QFETCH picks columns by name and type, so the two halves must agree on both. The folding
// check against fixed locales has no table and loops over them itself. Environment variables reach
// the tested code through a lookup built from the row, so the process environment needs no change.
class TestText : public QObject {
    Q_OBJECT
private slots:
    void trimBlanksRemovesSpacesOnly_data();
    void trimBlanksRemovesSpacesOnly();
    void leftChars_data();
    void leftChars();
    void caseFoldedAgreesWithQt_data();
    void caseFoldedAgreesWithQt();
    void foldingIgnoresTheLocale();
    void userLocaleAsPosixReadsIt_data();
    void userLocaleAsPosixReadsIt();
    void icuLocaleName_data();
    void icuLocaleName();
};

void TestText::trimBlanksRemovesSpacesOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("filter entry") << " *.mp3"
                                  << "*.mp3";
    QTest::newRow("both ends") << "  a b  "
                               << "a b";
    // The tabs are the outermost characters, so the spaces inside them are at neither end and stay
    // as well.
    QTest::newRow("tabs stay") << "\t a \t"
                               << "\t a \t";
    // QString::trimmed() would strip U+00A0 as white space; here the text must come back whole.
    QTest::newRow("no-break space stays") << QString(QChar(0xA0)) + " x" << QString(QChar(0xA0)) + " x";
    QTest::newRow("blanks only") << "   "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestText::trimBlanksRemovesSpacesOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(trimBlanks(text), trimmed);
}

void TestText::leftChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("left");
    QTest::newRow("cut") << "track01.mp3" << 7 << "track01";
    QTest::newRow("whole") << "a.mp3" << 9 << "a.mp3";
    QTest::newRow("zero") << "a.mp3" << 0 << "";
    // QString::left() returns the whole string for a negative count, while this helper must return
    // an empty one.
    QTest::newRow("negative") << "a.mp3" << -3 << "";
}

void TestText::leftChars()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, left);
    // The :: is needed: inside the class the plain name finds the test slot, which takes no
    // arguments.
    QCOMPARE(::leftChars(text, n), left);
}

void TestText::caseFoldedAgreesWithQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << "Track 01 - AbC_[x].MP3";
    // @ and [ stand just outside A to Z, the backquote and { just outside a to z, so a letter
    // range off by one would show here.
    QTest::newRow("punctuation and digits") << "@[`{~ 0123456789";
    QTest::newRow("accented") << "Ça Élan ÀÖ.mp3";
    QTest::newRow("sharp s and sigma") << "STRAßE ΣΊΣΥΦΟΣ";
    // U+212A folds to the ASCII letter k, so input outside ASCII gives a result inside it.
    QTest::newRow("kelvin sign") << QString(QChar(0x212A)) + "elvin";
    QTest::newRow("empty") << "";
}

void TestText::caseFoldedAgreesWithQt()
{
    QFETCH(QString, text);
    QCOMPARE(caseFolded(text), text.toCaseFolded());
}

// Names compare as a drive-letter volume compares them, in every locale: a Turkish user's I and
// i are still one name to a FAT stick, whose table of capitals knows no language.
void TestText::foldingIgnoresTheLocale()
{
    for (const char* locale : {"C", "tr_TR.UTF-8", "az_AZ.UTF-8", "lt_LT.UTF-8"}) {
        const LocaleScope user(locale);
        QCOMPARE(caseFolded(QStringLiteral("I.MP3")), QStringLiteral("i.mp3"));
        QCOMPARE(caseFolded(QString::fromUtf8("İZMIR.TXT")), QString::fromUtf8("İzmir.txt"));
    }
}

void TestText::userLocaleAsPosixReadsIt_data()
{
    QTest::addColumn<QByteArray>("all");
    QTest::addColumn<QByteArray>("collate");
    QTest::addColumn<QByteArray>("ctype");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QByteArray>("collation");
    QTest::addColumn<QByteArray>("characters");
    QTest::newRow("LANG alone") << QByteArray() << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8")
                                << QByteArray("de_DE.UTF-8") << QByteArray("de_DE.UTF-8");
    // The two categories differ, so reading the wrong variable for either one fails the row.
    QTest::newRow("each category before LANG")
        << QByteArray() << QByteArray("sv_SE.UTF-8") << QByteArray("tr_TR.UTF-8") << QByteArray("en_US.UTF-8")
        << QByteArray("sv_SE.UTF-8") << QByteArray("tr_TR.UTF-8");
    QTest::newRow("LC_ALL before all") << QByteArray("C") << QByteArray("sv_SE.UTF-8") << QByteArray("tr_TR.UTF-8")
                                       << QByteArray("en_US.UTF-8") << QByteArray("C") << QByteArray("C");
    QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                          << QByteArray();
}

void TestText::userLocaleAsPosixReadsIt()
{
    QFETCH(QByteArray, all);
    QFETCH(QByteArray, collate);
    QFETCH(QByteArray, ctype);
    QFETCH(QByteArray, lang);
    QFETCH(QByteArray, collation);
    QFETCH(QByteArray, characters);
    const std::map<QByteArray, QByteArray> variables{
        {"LC_ALL", all}, {"LC_COLLATE", collate}, {"LC_CTYPE", ctype}, {"LANG", lang}};
    // A variable the row leaves unset arrives as an empty QByteArray, the same answer as for a
    // name outside the map.
    const auto variable = [&](const char* name) {
        const auto found = variables.find(name);
        return found == variables.end() ? QByteArray() : found->second;
    };
    QCOMPARE(userLocale(LocaleCategory::Collation, variable), collation);
    QCOMPARE(userLocale(LocaleCategory::Characters, variable), characters);
}

void TestText::icuLocaleName_data()
{
    QTest::addColumn<QByteArray>("posix");
    QTest::addColumn<QByteArray>("icu");
    QTest::newRow("code set dropped") << QByteArray("de_DE.UTF-8") << QByteArray("de_DE");
    QTest::newRow("language alone") << QByteArray("tr") << QByteArray("tr");
    // The modifier becomes a script code between language and territory, and the code set goes:
    // sr, Latn, RS.
    QTest::newRow("a script modifier") << QByteArray("sr_RS.UTF-8@latin") << QByteArray("sr_Latn_RS");
    QTest::newRow("another modifier dropped") << QByteArray("de_DE@euro") << QByteArray("de_DE");
    QTest::newRow("C") << QByteArray("C") << QByteArray();
    // The code set must not hide the C locale: the result is empty, not "C".
    QTest::newRow("C with a code set") << QByteArray("C.UTF-8") << QByteArray();
    QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray();
    QTest::newRow("none") << QByteArray() << QByteArray();
}

void TestText::icuLocaleName()
{
    QFETCH(QByteArray, posix);
    QFETCH(QByteArray, icu);
    QCOMPARE(::icuLocaleName(posix), icu);
}

// No application object is created, so nothing tested here may depend on one.
QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
