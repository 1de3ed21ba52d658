// SPDX-License-Identifier: GPL-3.0-or-later

// The text helpers every rule leans on: blanks-only trimming, left cuts and case folding.
#include "Text.h"

#include <QtTest>

// Checks trimBlanks, leftChars and caseFolded one data row at a time: each _data slot fills a
// table, and Qt Test runs the slot of the same name once for each row. Nothing passes from one row
// to the next, and the helpers need no application object, so the suite runs without one.
class TestText : public QObject {
    Q_OBJECT
private slots:
    void trimBlanksRemovesSpacesOnly_data();
    void trimBlanksRemovesSpacesOnly();
    void leftChars_data();
    void leftChars();
    void caseFoldedAgreesWithQt_data();
    void caseFoldedAgreesWithQt();
};

void TestText::trimBlanksRemovesSpacesOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("filter entry") << " *.mp3"
                                  << "*.mp3";
    QTest::newRow("both ends") << "  a b  "
                               << "a b";
    QTest::newRow("tabs stay") << "\t a \t"
                               << "\t a \t";
    // QString::trimmed() would drop U+00A0, and the tabs of the row above, so it cannot stand in
    // for the helper.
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
    // Asking for 9 of 5 characters gives the whole text, with no padding.
    QTest::newRow("whole") << "a.mp3" << 9 << "a.mp3";
    QTest::newRow("zero") << "a.mp3" << 0 << "";
    // QString::left() gives the whole text for a negative count; here the result must be empty.
    QTest::newRow("negative") << "a.mp3" << -3 << "";
}

void TestText::leftChars()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, left);
    // The :: is needed, because inside the class the slot of the same name hides the helper.
    QCOMPARE(::leftChars(text, n), left);
}

void TestText::caseFoldedAgreesWithQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << "Track 01 - AbC_[x].MP3";
    QTest::newRow("punctuation and digits") << "@[`{~ 0123456789";
    QTest::newRow("accented") << "Ça Élan ÀÖ.mp3";
    QTest::newRow("sharp s and sigma") << "STRAßE ΣΊΣΥΦΟΣ";
    // U+212A folds to the plain letter k, so a character from outside ASCII lands inside it.
    QTest::newRow("kelvin sign") << QString(QChar(0x212A)) + "elvin";
    QTest::newRow("empty") << "";
}

void TestText::caseFoldedAgreesWithQt()
{
    QFETCH(QString, text);
    QCOMPARE(caseFolded(text), text.toCaseFolded());
}

QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
