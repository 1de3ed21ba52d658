// SPDX-License-Identifier: GPL-3.0-or-later

// Names that already hold a character no drive-letter volume can take (legal and common on Linux:
// "10:15 talk.mp3"): the batch and the Rename File dialog keep such a name usable, unchanged or
// changed around the character, and refuse (52) only a rename that adds one.
#include "Form2.h"
#include "MainWindowFixture.h"
#include "VisibleName.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Puts a file whose name already holds a refused character beside plain ones in Music, runs a
// batch or the Rename File dialog over it, and compares the folder on disk with the expected
// names. Both data functions draw their characters from one generator, so the batch and the dialog
// face the same set, three cases to a character. Each row builds a fixture of its own and shares
// nothing with the next.
const QString music = QStringLiteral("Music");

// The refused characters, each in a name of its own.
void addCharacterRows(const std::function<void(const QString& label, const QString& c)>& rows)
{
    for (const char* c : {"*", "?", "\"", "<", ">", "|", ":"})
        rows(QLatin1String(c), QLatin1String(c));
    // Labelled by code point, so that the row's name stays printable; the raw character travels
    // only in the data.
    rows(QStringLiteral("U+0001"), QString(QChar(0x01)));
    rows(QStringLiteral("U+001F"), QString(QChar(0x1f)));
}
} // namespace

class TestRefusedCharacters : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row too, so a window left open is reported under the row
    // that left it.
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void batch_data();
    void batch();
    void renameDialog_data();
    void renameDialog();
};

void TestRefusedCharacters::batch_data()
{
    QTest::addColumn<QString>("c");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("from"); // Text3, Text4 of the replace method
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("after"); // with "%1" for the row's character
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("count");

    addCharacterRows([](const QString& label, const QString& c) {
        // No name holds a "q", so the replacement changes nothing, yet all three files count as
        // done.
        QTest::newRow(qPrintable(label + QStringLiteral(", no name changed")))
            << c << int(Method::Replace) << "q"
            << "x" << QStringList{"a.mp3", "x%1y.mp3", "z.mp3"} << QString() << "3";
        QTest::newRow(qPrintable(label + QStringLiteral(", kept through a case change")))
            << c << int(Method::Upper) << ""
            << "" << QStringList{"A.MP3", "X%1Y.MP3", "Z.MP3"} << QString() << "3";
        // "a.mp3" has no "y" and counts as 1; "x:y.mp3" would become "x::.mp3", which is refused.
        // The batch ends there: "z.mp3", which needs no change either, is not counted.
        QTest::newRow(qPrintable(label + QStringLiteral(", added once more")))
            << c << int(Method::Replace) << "y" << c << QStringList{"a.mp3", "x%1y.mp3", "z.mp3"}
            << "Bad file name or number"
            << "1";
    });
}

void TestRefusedCharacters::batch()
{
    QFETCH(QString, c);
    QFETCH(int, method);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, after);
    QFETCH(QString, error);
    QFETCH(QString, count);

    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), {"a.mp3", "x" + c + "y.mp3", "z.mp3"}));
    // The last argument is true just for the rows that end in an error message.
    QVERIFY(fixture.runBatch(Method(method), {{}, from, to}, !error.isEmpty()));
    if (error.isEmpty())
        QVERIFY(fixture.env.messages.shown().isEmpty());
    else
        QVERIFY(fixture.reportedOnly(error));
    for (QString& name : after)
        name.replace(QStringLiteral("%1"), c);
    QCOMPARE(fixture.env.drive.filesIn(music), after);
    QCOMPARE(fixture.form().Label4->text(), count);
    fixture.form().close();
}

void TestRefusedCharacters::renameDialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("renamed");

    addCharacterRows([](const QString& label, const QString& c) {
        QTest::newRow(qPrintable(label + QStringLiteral(", case change"))) << "b" + c + "c.mp3"
                                                                           << "B" + c + "C.mp3" << true;
        // The character changes its place but not its number, from "b:c.mp3" to "bc:.mp3", so
        // nothing is added.
        QTest::newRow(qPrintable(label + QStringLiteral(", moved along the name"))) << "b" + c + "c.mp3"
                                                                                    << "bc" + c + ".mp3" << true;
        QTest::newRow(qPrintable(label + QStringLiteral(", added once more"))) << "b" + c + "c.mp3"
                                                                               << "b" + c + c + "c.mp3" << false;
    });
}

void TestRefusedCharacters::renameDialog()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(bool, renamed);

    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming({"a.mp3", name}, name);
    QVERIFY(dialog);
    QCOMPARE(nameFromVisible(dialog->Text1->text()), name);
    dialog->Text1->setText(visibleName(typed)); // as the box shows the name
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);

    // A refused rename is a silent one: the dialog stays open as typed.
    QVERIFY(fixture.env.messages.shown().isEmpty());
    QCOMPARE(fixture.form().form2Exists(), !renamed);
    QStringList after{"a.mp3", renamed ? typed : name};
    // Sorted again because a capital comes before the small letters: "B:C.mp3" precedes "a.mp3".
    after.sort();
    QCOMPARE(fixture.env.drive.filesIn(music), after);
    // A file is created with its own path as content, so the old path under the new name proves
    // that this very file was moved.
    QCOMPARE(fixture.env.drive.content(music + QLatin1Char('/') + (renamed ? typed : name)),
             (music + QLatin1Char('/') + name).toUtf8());
    fixture.form().close();
}

QTEST_MAIN(TestRefusedCharacters)
#include "tst_refusedcharacters.moc"
