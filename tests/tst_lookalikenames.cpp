// SPDX-License-Identifier: GPL-3.0-or-later

// Names that look alike: invisible, blank and control characters, composed and decomposed
// accents, a right-to-left override. Each is shown apart from its twin in the lists, the Rename
// File dialog and the prefix question, and a rename or delete picked by what is shown acts on that
// very file and no other. Only the codes the display writes are read back from what is typed.
#include "DirListBox.h"
#include "DriveSnapshot.h"
#include "FaultyFileSystem.h"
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
#include <utility>

namespace {
// Puts files with easily confused names on a test drive, drives the real windows over them with
// clicks and keys, and compares both what is shown and what is then on the drive. Each test body
// builds its own MainWindowFixture, so no drive or window state passes from one test to the next.
// The rename and delete tests go through pickOnTwins(), which fills the drive, starts the window,
// takes a snapshot and clicks a row; the test then edits that snapshot into the expected outcome
// and compares the drive with it. The character codes are checked separately, in the lists, in the
// dialog and in the batch boxes.
const QString folder = QStringLiteral("Work/Folder");
// Start folder of the tests that bring their own list of names instead of the twins.
const QString music = QStringLiteral("Music");

// Names of one folder that look like "ab.mp3" or like each other, each with the form every
// list and the dialog show: one for each character shown as a code, a decomposed accent beside
// its composed twin, and a "<" that would begin a code.
QList<std::pair<QString, QString>> lookAlikes()
{
    return {
        {QStringLiteral("ab.mp3"), QStringLiteral("ab.mp3")},
        {QStringLiteral("a b.mp3"), QStringLiteral("a b.mp3")},
        {QStringLiteral("a\u00a0b.mp3"), QStringLiteral("a<U+00A0>b.mp3")},
        {QStringLiteral("a\u034fb.mp3"), QStringLiteral("a<U+034F>b.mp3")},
        {QStringLiteral("a\ufe00b.mp3"), QStringLiteral("a<U+FE00>b.mp3")},
        {QStringLiteral("a\ufe0fb.mp3"), QStringLiteral("a<U+FE0F>b.mp3")},
        {QStringLiteral("a\U000E0100b.mp3"), QStringLiteral("a<U+E0100>b.mp3")},
        {QStringLiteral("a\U000E01EFb.mp3"), QStringLiteral("a<U+E01EF>b.mp3")},
        {QStringLiteral("a\u180bb.mp3"), QStringLiteral("a<U+180B>b.mp3")},
        {QStringLiteral("a\u180eb.mp3"), QStringLiteral("a<U+180E>b.mp3")},
        {QStringLiteral("a\u180fb.mp3"), QStringLiteral("a<U+180F>b.mp3")},
        {QStringLiteral("a\u115fb.mp3"), QStringLiteral("a<U+115F>b.mp3")},
        {QStringLiteral("a\u1160b.mp3"), QStringLiteral("a<U+1160>b.mp3")},
        {QStringLiteral("a\u3164b.mp3"), QStringLiteral("a<U+3164>b.mp3")},
        {QStringLiteral("a\uffa0b.mp3"), QStringLiteral("a<U+FFA0>b.mp3")},
        {QStringLiteral("a\u17b4b.mp3"), QStringLiteral("a<U+17B4>b.mp3")},
        {QStringLiteral("a\u17b5b.mp3"), QStringLiteral("a<U+17B5>b.mp3")},
        {QStringLiteral("a\u2028b.mp3"), QStringLiteral("a<U+2028>b.mp3")},
        {QStringLiteral("a\u2029b.mp3"), QStringLiteral("a<U+2029>b.mp3")},
        {QStringLiteral("a\tb.mp3"), QStringLiteral("a<U+0009>b.mp3")},
        {QStringLiteral("a\nb.mp3"), QStringLiteral("a<U+000A>b.mp3")},
        {QStringLiteral("a\u001bb.mp3"), QStringLiteral("a<U+001B>b.mp3")},
        {QStringLiteral("a\u007fb.mp3"), QStringLiteral("a<U+007F>b.mp3")},
        {QStringLiteral("a\u0085b.mp3"), QStringLiteral("a<U+0085>b.mp3")},
        {QStringLiteral("a\u200bb.mp3"), QStringLiteral("a<U+200B>b.mp3")},
        {QStringLiteral("\u00e9b.mp3"), QStringLiteral("\u00e9b.mp3")},
        {QStringLiteral("e\u0301b.mp3"), QStringLiteral("e<U+0301>b.mp3")},
        {QStringLiteral("a<U+00A0>b.mp3"), QStringLiteral("a<U+003C>U+00A0>b.mp3")},
    };
}

// The first half of each pair, used both to fill the folder and as the expected entries, so the
// two cannot drift apart.
QStringList lookAlikeNames()
{
    QStringList names;
    for (const auto& [name, shown] : lookAlikes())
        names << name;
    return names;
}

// Real names; "été" once composed, once decomposed.
const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("a\u200b.jpg"), QStringLiteral("\u00e9t\u00e9.jpg"),
                        QStringLiteral("e\u0301te\u0301.jpg"), QStringLiteral("photo\u202egpj.exe")};

// Starts on the twins, each holding its own name, beside three folders told apart only by an
// invisible character or a no-break space; false when the window does not come up on them.
[[nodiscard]] bool startOnTwins(MainWindowFixture& fixture)
{
    TestDrive& drive = fixture.env.drive;
    // The contents differ from twin to twin, so a file that ends up under a new name can still be
    // told from its twin by what it holds.
    for (const QString& name : names) {
        if (!drive.createFile(folder + QLatin1Char('/') + name, name.toUtf8()))
            return false;
    }
    // The window is started last, when the files and folders are already on the drive. The pattern
    // is *.* because the names mix .jpg and .exe. The && chain stops at the first step that fails.
    return drive.createFolder(folder + QStringLiteral("/Albums")) &&
           drive.createFolder(folder + QStringLiteral("/Albums\u200b")) &&
           drive.createFolder(folder + QStringLiteral("/Albums\u00a0")) &&
           fixture.startIn(folder, QStringLiteral("*.*"));
}

// Reads the display text from the model, in row order, so rows scrolled out of sight count too. It
// serves both the file list and the folder list.
QStringList shownRows(const QAbstractItemView* view)
{
    QStringList rows;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        rows << view->model()->index(i, 0).data(Qt::DisplayRole).toString();
    return rows;
}

// Takes its list by value and sorts that copy, so the caller's list keeps its order. Comparing two
// sorted lists ignores order but still notices a missing, extra or doubled name.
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
    // Exactly one row must match: none means the name is shown in another form, two mean that
    // twins look alike. It also leaves indexOf() below with a single possible answer.
    if (rows.count(shown) != 1)
        return false;
    const QModelIndex index = list->model()->index(int(rows.indexOf(shown)), 0);
    // A row outside the viewport has a rectangle outside it as well, and the click would miss;
    // scrolling comes first so that the centre taken next can be hit.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
    // Confirms that the click selected the intended row, since the callers go on to rename or
    // delete whatever is selected.
    return list->listIndex() == index.row();
}

// Starts on the twins, keeps the drive as it then is in `before` and picks the row showing
// `shown`; false when the window does not come up or no single row shows that.
[[nodiscard]] bool pickOnTwins(MainWindowFixture& fixture, const QString& shown, DriveSnapshot& before)
{
    if (!startOnTwins(fixture))
        return false;
    // Taken after the start and before the click, so a change to the drive caused by merely
    // picking a row would show up as a difference.
    before = fixture.snapshot();
    if (clickShown(fixture.form(), shown))
        return true;
    // The caller sees only false from either failure; this line in the log tells which text was
    // being looked for.
    qWarning("no single row shows %s", qPrintable(shown));
    return false;
}

// Types text key by key, letters beyond ASCII as a keyboard layout or input method sends them.
void typeText(QWidget* widget, const QString& text)
{
    // Walks UTF-16 units, not whole characters: the "é" of "new été.jpg" is one unit and arrives
    // as one key event, but a character beyond U+FFFF would arrive as two halves. The codes
    // themselves, such as <U+200B>, are plain ASCII and are typed as single keys.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Builds the key under which a snapshot holds a file of the twins' folder: the path with forward
// slashes, in UTF-8, for example Work/Folder/a.jpg.
QByteArray inFolder(const QString& name)
{
    return (folder + QLatin1Char('/') + name).toUtf8();
}
} // namespace

// Qt Test runs the private slots in the order declared and calls a test once for each row of the
// slot with the same name plus _data. A new test must be declared here to be run.
class TestLookAlikeNames : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void listsShowTwinsApart();
    void everyLookAlikeListedApart();
    void dialogShowsEachLookAlikeAndKeepsIt_data();
    void dialogShowsEachLookAlikeAndKeepsIt();
    void typedCodesTheDisplayNeverWritesStayText_data();
    void typedCodesTheDisplayNeverWritesStayText();
    void replaceReadsCodes_data();
    void replaceReadsCodes();
    void prefixQuestionShowsCodes();
    void renameActsOnTheShownFile_data();
    void renameActsOnTheShownFile();
    void deleteActsOnTheShownFile_data();
    void deleteActsOnTheShownFile();
};

// Runs after each test and after each data row, also when that one failed, so a window or box left
// open is reported against the row that left it.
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
    // The composed "é" is an ordinary letter and stays as it is; in the decomposed name the plain
    // "e" stays and only the accent after it becomes a code. That difference is what keeps the two
    // apart on screen.
    QCOMPARE(sortedList(shownRows(form.File1)),
             sortedList({QStringLiteral("a.jpg"), QStringLiteral("a<U+200B>.jpg"), QStringLiteral("\u00e9t\u00e9.jpg"),
                         QStringLiteral("e<U+0301>te<U+0301>.jpg"), QStringLiteral("photo<U+202E>gpj.exe")}));
    const QStringList folders = shownRows(form.Dir1);
    // Only the presence of the three folders is checked, so other rows in the folder list do not
    // matter.
    QVERIFY2(folders.contains(QStringLiteral("Albums")) && folders.contains(QStringLiteral("Albums<U+200B>")) &&
                 folders.contains(QStringLiteral("Albums<U+00A0>")),
             qPrintable(folders.join(QLatin1Char('|'))));
    form.close();
}

// All the look-alikes stand in one folder at once. The expected shown forms all differ, so equal
// sorted lists also prove that no two files share a row text.
void TestLookAlikeNames::everyLookAlikeListedApart()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), lookAlikeNames()));
    QStringList shown;
    for (const auto& [name, visible] : lookAlikes())
        shown << visible;
    QCOMPARE(sortedList(fixture.entries()), sortedList(lookAlikeNames()));
    QCOMPARE(sortedList(shownRows(fixture.form().File1)), sortedList(shown));
    fixture.form().close();
}

void TestLookAlikeNames::dialogShowsEachLookAlikeAndKeepsIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // The shown form serves as the row's tag: it is unique, and it makes the invisible character
    // readable in the test log.
    for (const auto& [name, shown] : lookAlikes())
        QTest::newRow(qPrintable(shown)) << name << shown;
}

// The dialog opens with every look-alike in the folder, so a name read back wrongly could land on
// a neighbour. For instance a<U+003C>U+00A0>b.mp3 must read back to the name that spells the code
// out, not to the one holding a real no-break space.
void TestLookAlikeNames::dialogShowsEachLookAlikeAndKeepsIt()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    MainWindowFixture fixture;
    Form2* dialog = fixture.startRenaming(lookAlikeNames(), name);
    QVERIFY(dialog);
    QCOMPARE(dialog->Text1->text(), shown);
    // Taken with the dialog already open, so the comparison below judges the Apply click alone.
    const DriveSnapshot before = fixture.snapshot();
    // Apply as shown: the name reads back to itself, so no file changes.
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    QVERIFY(fixture.env.messages.shown().isEmpty());
    QVERIFY(fixture.driveIs(before));
    QCOMPARE(sortedList(fixture.entries()), sortedList(lookAlikeNames()));
    fixture.form().close();
}

void TestLookAlikeNames::typedCodesTheDisplayNeverWritesStayText_data()
{
    QTest::addColumn<QString>("typed");
    // The display shows "A" as itself, so <U+0041> is never its output and must not be read as
    // "A".
    QTest::newRow("a letter") << "clean<U+0041>.mp3";
    // Read as codes this would be ../escaped.mp3, a path into the parent folder; kept as text it
    // is one odd name within Music.
    QTest::newRow("dots and a slash: out of the folder") << "<U+002E><U+002E><U+002F>escaped.mp3";
    QTest::newRow("dots and a backslash: out of the folder") << "<U+002E><U+002E><U+005C>escaped.mp3";
    // Read as codes the name would begin and end with a plain space, which the display shows as
    // itself.
    QTest::newRow("blanks that trimming would drop") << "<U+0020>clean.mp3<U+0020>";
    QTest::newRow("a letter beyond 16 bits") << "clean<U+1F600>.mp3";
    // The display writes four digits up to U+FFFF, as in <U+00A0>, and five only beyond that, as
    // in <U+E0100>. A padded spelling is therefore ordinary text.
    QTest::newRow("a code spelt as the display never spells it") << "clean<U+000A0>.mp3";
}

void TestLookAlikeNames::typedCodesTheDisplayNeverWritesStayText()
{
    // The typed text is the new name as it stands, which holds "<" and ">": a name no drive-letter
    // volume can hold, so the rename refuses it and no file moves.
    QFETCH(QString, typed);
    MainWindowFixture fixture;
    // Stands between the window and the fixture's file system. No fault is set here; it serves for
    // its record of the calls, which shows the exact path asked for even though the rename is
    // refused.
    FaultyFileSystem recorded(fixture.env.files);
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), {"clean.mp3", "other.mp3"}, &recorded));
    const DriveSnapshot before = fixture.snapshot();
    Form2* dialog = fixture.openRenameDialog(QStringLiteral("clean.mp3"));
    QVERIFY(dialog);
    dialog->Text1->selectAll();
    typeText(dialog->Text1, typed);
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);

    // One attempt, with no second try under another reading of the text. Taking the last call as
    // the rename also requires that no other recorded call came after it.
    QCOMPARE(recorded.count(FaultyFileSystem::Op::Rename), 1);
    const FaultyFileSystem::Call& call = recorded.calls().constLast();
    const QString inMusic = TestDrive::drivePath(music) + QLatin1Char('\\');
    QCOMPARE(call.path, inMusic + QStringLiteral("clean.mp3"));
    // The path must carry the typed text unread: for the first row it ends in \clean<U+0041>.mp3,
    // not \cleanA.mp3.
    QCOMPARE(call.newPath, inMusic + typed);
    // The failure is established first, because error() has a meaning only for a result that
    // failed.
    QVERIFY(!call.result);
    QCOMPARE(call.result.error().number, ErrorNumber::BadFileName);
    QVERIFY(fixture.env.messages.shown().isEmpty());
    QVERIFY(fixture.driveIs(before));
    QVERIFY(fixture.form().form2Exists()); // open as typed, for another try
    QCOMPARE(dialog->Text1->text(), typed);
    fixture.form().close();
}

void TestLookAlikeNames::replaceReadsCodes_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("from"); // Text3
    QTest::addColumn<QString>("to");   // Text4
    QTest::addColumn<QStringList>("after");
    // Only the no-break space matches: the plain space in "c d.mp3" must survive, although the two
    // look the same.
    QTest::newRow("no-break space typed as its code")
        << QStringList{QStringLiteral("a\u00a0b.mp3"), QStringLiteral("c d.mp3")} << "<U+00A0>"
        << "_" << QStringList{QStringLiteral("a_b.mp3"), QStringLiteral("c d.mp3")};
    QTest::newRow("into a no-break space") << QStringList{QStringLiteral("a_b.mp3")} << "_"
                                           << "<U+00A0>" << QStringList{QStringLiteral("a\u00a0b.mp3")};
    QTest::newRow("a tab") << QStringList{QStringLiteral("a\tb.mp3")} << "<U+0009>"
                           << "-" << QStringList{QStringLiteral("a-b.mp3")};
    // An empty replacement deletes the match. "e", accent, "te" becomes "ete", while the composed
    // "été" keeps its accents, because names are not decomposed before the search.
    QTest::newRow("a decomposed accent removed")
        << QStringList{QStringLiteral("e\u0301te.mp3"), QStringLiteral("\u00e9t\u00e9.mp3")} << "<U+0301>"
        << "" << QStringList{QStringLiteral("ete.mp3"), QStringLiteral("\u00e9t\u00e9.mp3")};
    // If the code were read as "A", A.mp3 would change and x<y.mp3 would not. Taken as text, its
    // "<" is what matches, so x<y.mp3 becomes x_y.mp3.
    QTest::newRow("a code never written is text: its \"<\"")
        << QStringList{QStringLiteral("x<y.mp3"), QStringLiteral("A.mp3")} << "<U+0041>"
        << "_" << QStringList{QStringLiteral("A.mp3"), QStringLiteral("x_y.mp3")};
}

void TestLookAlikeNames::replaceReadsCodes()
{
    // This local list hides the file-wide names of the twins for the rest of the function.
    QFETCH(QStringList, names);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, after);
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), names));
    // The three texts are the prefix, the text to find and its replacement; the prefix plays no
    // part in a replace and is left null.
    QVERIFY(fixture.runBatch(Method::Replace, {QString(), from, to}));
    QVERIFY(fixture.env.messages.shown().isEmpty());
    QCOMPARE(sortedList(fixture.entries()), sortedList(after));
    fixture.form().close();
}

void TestLookAlikeNames::prefixQuestionShowsCodes()
{
    // The prefix question names the prefix as the lists would show it.
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), {"x.mp3"}));
    // The answer must be queued before the batch runs, because the question comes up during the
    // run.
    fixture.env.messages.expect(MessageBox::No);
    // The prefix has plain spaces at both ends, with a no-break space and a tab before the last
    // one. The prompt expected below has lost the plain spaces but keeps the other two as codes,
    // so trimming must not take every kind of blank.
    QVERIFY(fixture.runBatch(Method::Increment, {QStringLiteral(" Track\u00a0\t "), QString(), QString()}));
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    QCOMPARE(fixture.env.messages.shown().first().prompt,
             QStringLiteral("Do you want to add prefix [Track<U+00A0><U+0009>] to Selected files "));
    fixture.form().close();
}

// Each row covers one outcome: renamed, refused because the name is taken, or applied unchanged.
// An empty renamedTo also tells the test that the dialog stays open.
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
    // Without the code the typed name is that of the plain twin, which exists. The box must appear
    // and both files must stay as they were.
    QTest::newRow("code deleted: onto the twin") << "a<U+200B>.jpg"
                                                 << "a.jpg"
                                                 << "" << true << QStringLiteral("a\u200b.jpg");
    QTest::newRow("decomposed") << "e<U+0301>te<U+0301>.jpg"
                                << "new e<U+0301>te<U+0301>.jpg" << QStringLiteral("new e\u0301te\u0301.jpg") << false
                                << QStringLiteral("e\u0301te\u0301.jpg");
    QTest::newRow("composed") << QStringLiteral("\u00e9t\u00e9.jpg") << QStringLiteral("new \u00e9t\u00e9.jpg")
                              << QStringLiteral("new \u00e9t\u00e9.jpg") << false
                              << QStringLiteral("\u00e9t\u00e9.jpg");
    // The code reads back to the override character, so the new name equals the current one: no
    // box, no change on the drive, and the dialog still closes.
    QTest::newRow("override, applied as shown") << "photo<U+202E>gpj.exe"
                                                << "photo<U+202E>gpj.exe" << QStringLiteral("photo\u202egpj.exe")
                                                << false << QStringLiteral("photo\u202egpj.exe");
}

// Picks a row by its shown text, opens the dialog with Return, types the new name and applies it.
// The snapshot from before the click, changed only by the one expected move, is then compared with
// the whole drive, so a rename of the twin fails too.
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
    // Makes sure the box took every key as sent; otherwise a lost or altered character would look
    // like a fault in the rename.
    QCOMPARE(dialog.Text1->text(), typed);
    if (existsBox)
        fixture.env.messages.expect(MessageBox::Ok);
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    // Nothing pending means that the queued answer was used, so the expected box did come up.
    QCOMPARE(fixture.env.messages.pending(), 0);
    QCOMPARE(fixture.env.messages.shown().size(), existsBox ? 1 : 0);

    // A name applied unchanged must be left out here: source and target would be the same key, and
    // the erase would remove the very entry that has to stay.
    if (!renamedTo.isEmpty() && renamedTo != current) {
        expected.entries[inFolder(renamedTo)] = expected.entries.at(inFolder(current));
        expected.entries.erase(inFolder(current));
    }
    QVERIFY(fixture.driveIs(expected));
    // The dialog goes away once the name is accepted, so the reference taken above must not be
    // used from here on in that case.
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

// Deletes through the menu action and expects the snapshot less one entry, which fails if the twin
// was removed instead or as well.
void TestLookAlikeNames::deleteActsOnTheShownFile()
{
    QFETCH(QString, shown);
    QFETCH(QString, current);
    MainWindowFixture fixture;
    DriveSnapshot expected;
    QVERIFY(pickOnTwins(fixture, shown, expected));
    // Queued before the trigger, which runs the action's handler at once and returns only when
    // that is done.
    fixture.env.messages.expect(MessageBox::Yes);
    fixture.form().Delete->trigger();
    QCOMPARE(fixture.env.messages.pending(), 0);

    expected.entries.erase(inFolder(current));
    QVERIFY(fixture.driveIs(expected));
    QVERIFY(!shownRows(fixture.form().File1).contains(shown));
    // Exactly one row fewer: of the five names four remain, so the twin is still listed.
    QCOMPARE(fixture.form().File1->count(), int(names.size()) - 1);
    fixture.form().close();
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLookAlikeNames)
#include "tst_lookalikenames.moc"
