// SPDX-License-Identifier: GPL-3.0-or-later

// How a name is shown: invisible and direction-changing characters, and the characters of a name
// that composing would change, as codes; every other character as it is.
#include "VisibleName.h"

#include <QtTest>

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
    QTest::newRow("mark without a composed form") << QStringLiteral("q\u0301.txt") << QStringLiteral("q\u0301.txt");
    QTest::newRow("zero-width space") << QStringLiteral("a\u200b.jpg") << "a<U+200B>.jpg";
    QTest::newRow("marks and embeddings") << QStringLiteral("\u200e\u200f\u202a\u202b\u202c\u202d.txt")
                                          << "<U+200E><U+200F><U+202A><U+202B><U+202C><U+202D>.txt";
    QTest::newRow("right-to-left override") << QStringLiteral("\u202egpj.exe") << "<U+202E>gpj.exe";
    QTest::newRow("isolates") << QStringLiteral("\u2066a\u2067b\u2068c\u2069.txt")
                              << "<U+2066>a<U+2067>b<U+2068>c<U+2069>.txt";
    QTest::newRow("byte order mark") << QStringLiteral("\ufeffnotes.txt") << "<U+FEFF>notes.txt";
    QTest::newRow("soft hyphen") << QStringLiteral("co\u00adop.txt") << "co<U+00AD>op.txt";
    QTest::newRow("format character beyond 16 bits") << QStringLiteral("a\U000E0041.txt") << "a<U+E0041>.txt";
    QTest::newRow("decomposed accents") << QStringLiteral("e\u0301te\u0301.jpg") << "e<U+0301>te<U+0301>.jpg";
    QTest::newRow("decomposed among composed")
        << QStringLiteral("\u00e9te\u0301.jpg") << QStringLiteral("\u00e9te<U+0301>.jpg");
    QTest::newRow("marks out of order") << QStringLiteral("a\u0301\u0323.txt") << "a<U+0301><U+0323>.txt";
    QTest::newRow("decomposed Hangul") << QStringLiteral("\u1112\u1161\u11ab.txt")
                                       << QStringLiteral("\u1112<U+1161><U+11AB>.txt");
    QTest::newRow("composed Hangul") << QStringLiteral("\ud55c.txt") << QStringLiteral("\ud55c.txt");
    QTest::newRow("Angstrom sign") << QStringLiteral("\u212b.txt") << "<U+212B>.txt";
    QTest::newRow("a code in the name itself") << "a<U+200B>.jpg"
                                               << "a<U+003C>U+200B>.jpg";
    QTest::newRow("angle brackets that are no code") << "<a> <U+12> <U+12345678> <u+200b>.txt"
                                                     << "<a> <U+12> <U+12345678> <u+200b>.txt";
    QTest::newRow("empty") << ""
                           << "";
}

void TestVisibleName::shown()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(visibleName(name), shown);
    QCOMPARE(nameFromVisible(shown), name);
}

void TestVisibleName::readBack_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("name");
    // What a user may leave in the Rename File dialog's name box.
    QTest::newRow("as shown") << "new a<U+200B>.jpg" << QStringLiteral("new a\u200b.jpg");
    QTest::newRow("code removed") << "a.jpg"
                                  << "a.jpg";
    QTest::newRow("broken code kept") << "a<U+200B.jpg"
                                      << "a<U+200B.jpg";
    QTest::newRow("lower-case code kept") << "a<u+200b>.jpg"
                                          << "a<u+200b>.jpg";
    QTest::newRow("surrogate code kept") << "a<U+D800>.jpg"
                                         << "a<U+D800>.jpg";
    QTest::newRow("code past the last character kept") << "a<U+110000>.jpg"
                                                       << "a<U+110000>.jpg";
    QTest::newRow("six digits") << "a<U+01F600>.jpg" << QStringLiteral("a\U0001F600.jpg");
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
                            QStringLiteral("\u202dgpj.exe")};
    QSet<QString> shown;
    for (const QString& name : names) {
        const QString visible = visibleName(name);
        QVERIFY2(!shown.contains(visible), qPrintable(visible));
        shown.insert(visible);
        QCOMPARE(nameFromVisible(visible), name);
        // Nothing invisible or recomposable is left in what is shown.
        QCOMPARE(visible.normalized(QString::NormalizationForm_C), visible);
        for (const QChar c : visible)
            QVERIFY2(c.category() != QChar::Other_Format, qPrintable(visible));
    }
}

QTEST_GUILESS_MAIN(TestVisibleName)
#include "tst_visiblename.moc"
