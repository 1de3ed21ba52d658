// SPDX-License-Identifier: GPL-3.0-or-later

// Names that look alike: a zero-width space, composed and decomposed accents, a right-to-left
// override. Each is shown apart from its twin in the lists and the Rename File dialog, and a
// rename or delete picked by what is shown acts on that very file and no other.
#include "DirListBox.h"
#include "DriveSnapshot.h"
#include "FileListBox.h"
#include "Form2.h"
#include "MainWindowFixture.h"
#include "Settings.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

namespace {
const QString folder = QStringLiteral("Work/Folder");

// Real names; "été" once composed, once decomposed.
const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("a\u200b.jpg"), QStringLiteral("\u00e9t\u00e9.jpg"),
                        QStringLiteral("e\u0301te\u0301.jpg"), QStringLiteral("photo\u202egpj.exe")};

// Starts on the twins, each holding its own name, beside two folders told apart by an invisible
// character; false when the window does not come up on them.
[[nodiscard]] bool startOnTwins(MainWindowFixture& fixture)
{
    TestDrive& drive = fixture.env.drive;
    for (const QString& name : names) {
        if (!drive.createFile(folder + QLatin1Char('/') + name, name.toUtf8()))
            return false;
    }
    return drive.createFolder(folder + QStringLiteral("/Albums")) &&
           drive.createFolder(folder + QStringLiteral("/Albums\u200b")) &&
           fixture.startIn(folder, QStringLiteral("*.*"));
}

QStringList shownRows(const QAbstractItemView* view)
{
    QStringList rows;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        rows << view->model()->index(i, 0).data(Qt::DisplayRole).toString();
    return rows;
}

QStringList sortedList(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Clicks the file-list row that shows `shown`, as a user picking it by sight would.
bool clickShown(Form1& form, const QString& shown)
{
    FileListBox* list = form.File1;
    const QStringList rows = shownRows(list);
    if (rows.count(shown) != 1)
        return false;
    const QModelIndex index = list->model()->index(int(rows.indexOf(shown)), 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
    return list->listIndex() == index.row();
}

// Starts on the twins, keeps the drive as it then is in `before` and picks the row showing
// `shown`; false when the window does not come up or no single row shows that.
[[nodiscard]] bool pickOnTwins(MainWindowFixture& fixture, const QString& shown, DriveSnapshot& before)
{
    if (!startOnTwins(fixture))
        return false;
    before = fixture.snapshot();
    if (clickShown(fixture.form(), shown))
        return true;
    qWarning("no single row shows %s", qPrintable(shown));
    return false;
}

// Types text key by key, letters beyond ASCII as a keyboard layout or input method sends them.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QByteArray inFolder(const QString& name)
{
    return (folder + QLatin1Char('/') + name).toUtf8();
}
} // namespace

class TestLookAlikeNames : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void listsShowTwinsApart();
    void renameActsOnTheShownFile_data();
    void renameActsOnTheShownFile();
    void deleteActsOnTheShownFile_data();
    void deleteActsOnTheShownFile();
};

void TestLookAlikeNames::cleanup()
{
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

void TestLookAlikeNames::listsShowTwinsApart()
{
    MainWindowFixture fixture;
    QVERIFY(startOnTwins(fixture));
    Form1& form = fixture.form();
    QCOMPARE(sortedList(fixture.entries()), sortedList(names)); // the real names, unchanged
    QCOMPARE(sortedList(shownRows(form.File1)),
             sortedList({QStringLiteral("a.jpg"), QStringLiteral("a<U+200B>.jpg"), QStringLiteral("\u00e9t\u00e9.jpg"),
                         QStringLiteral("e<U+0301>te<U+0301>.jpg"), QStringLiteral("photo<U+202E>gpj.exe")}));
    const QStringList folders = shownRows(form.Dir1);
    QVERIFY2(folders.contains(QStringLiteral("Albums")) && folders.contains(QStringLiteral("Albums<U+200B>")),
             qPrintable(folders.join(QLatin1Char('|'))));
    form.close();
}

void TestLookAlikeNames::renameActsOnTheShownFile_data()
{
    QTest::addColumn<QString>("shown");     // the row the user picks
    QTest::addColumn<QString>("typed");     // what the name box holds at Apply
    QTest::addColumn<QString>("renamedTo"); // the real new name; empty when refused
    QTest::addColumn<bool>("existsBox");
    QTest::addColumn<QString>("current"); // the real name of the picked file
    QTest::newRow("zero-width space") << "a<U+200B>.jpg"
                                      << "new a<U+200B>.jpg" << QStringLiteral("new a\u200b.jpg") << false
                                      << QStringLiteral("a\u200b.jpg");
    QTest::newRow("its plain twin") << "a.jpg"
                                    << "new a.jpg"
                                    << "new a.jpg" << false << "a.jpg";
    QTest::newRow("code deleted: onto the twin") << "a<U+200B>.jpg"
                                                 << "a.jpg"
                                                 << "" << true << QStringLiteral("a\u200b.jpg");
    QTest::newRow("decomposed") << "e<U+0301>te<U+0301>.jpg"
                                << "new e<U+0301>te<U+0301>.jpg" << QStringLiteral("new e\u0301te\u0301.jpg") << false
                                << QStringLiteral("e\u0301te\u0301.jpg");
    QTest::newRow("composed") << QStringLiteral("\u00e9t\u00e9.jpg") << QStringLiteral("new \u00e9t\u00e9.jpg")
                              << QStringLiteral("new \u00e9t\u00e9.jpg") << false
                              << QStringLiteral("\u00e9t\u00e9.jpg");
    QTest::newRow("override, applied as shown") << "photo<U+202E>gpj.exe"
                                                << "photo<U+202E>gpj.exe" << QStringLiteral("photo\u202egpj.exe")
                                                << false << QStringLiteral("photo\u202egpj.exe");
}

void TestLookAlikeNames::renameActsOnTheShownFile()
{
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, renamedTo);
    QFETCH(bool, existsBox);
    QFETCH(QString, current);
    MainWindowFixture fixture;
    DriveSnapshot expected;
    QVERIFY(pickOnTwins(fixture, shown, expected));
    Form1& form = fixture.form();
    QTest::keyClick(form.File1, Qt::Key_Return);
    Form2& dialog = form.form2();
    QCOMPARE(dialog.Text1->text(), shown);
    dialog.Text1->selectAll();
    typeText(dialog.Text1, typed);
    QCOMPARE(dialog.Text1->text(), typed);
    if (existsBox)
        fixture.env.messages.expect(MessageBox::Ok);
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    QCOMPARE(fixture.env.messages.pending(), 0);
    QCOMPARE(fixture.env.messages.shown().size(), existsBox ? 1 : 0);

    if (!renamedTo.isEmpty() && renamedTo != current) {
        expected.entries[inFolder(renamedTo)] = expected.entries.at(inFolder(current));
        expected.entries.erase(inFolder(current));
    }
    QVERIFY(fixture.driveIs(expected));
    QCOMPARE(form.form2Exists(), renamedTo.isEmpty());
    if (!renamedTo.isEmpty())
        QVERIFY(fixture.entries().contains(renamedTo));
    form.close();
}

void TestLookAlikeNames::deleteActsOnTheShownFile_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("current");
    QTest::newRow("zero-width space") << "a<U+200B>.jpg" << QStringLiteral("a\u200b.jpg");
    QTest::newRow("its plain twin") << "a.jpg"
                                    << "a.jpg";
    QTest::newRow("decomposed") << "e<U+0301>te<U+0301>.jpg" << QStringLiteral("e\u0301te\u0301.jpg");
    QTest::newRow("composed") << QStringLiteral("\u00e9t\u00e9.jpg") << QStringLiteral("\u00e9t\u00e9.jpg");
    QTest::newRow("override") << "photo<U+202E>gpj.exe" << QStringLiteral("photo\u202egpj.exe");
}

void TestLookAlikeNames::deleteActsOnTheShownFile()
{
    QFETCH(QString, shown);
    QFETCH(QString, current);
    MainWindowFixture fixture;
    DriveSnapshot expected;
    QVERIFY(pickOnTwins(fixture, shown, expected));
    fixture.env.messages.expect(MessageBox::Yes);
    fixture.form().Delete->trigger();
    QCOMPARE(fixture.env.messages.pending(), 0);

    expected.entries.erase(inFolder(current));
    QVERIFY(fixture.driveIs(expected));
    QVERIFY(!shownRows(fixture.form().File1).contains(shown));
    QCOMPARE(fixture.form().File1->count(), int(names.size()) - 1);
    fixture.form().close();
}

QTEST_MAIN(TestLookAlikeNames)
#include "tst_lookalikenames.moc"
