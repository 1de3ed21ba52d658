// SPDX-License-Identifier: GPL-3.0-or-later

// Drive, folder and filter navigation and the Rename button's state.
#include "DirListBox.h"
#include "DriveListBox.h"
#include "FaultyFileSystem.h"
#include "FileListBox.h"
#include "LocaleScope.h"
#include "MainWindowFixture.h"
#include "ResultText.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

// Drives a real main window through Qt Test and checks what its drive box, folder list, filter
// box, file list and Rename button show after each step. A test builds its own MainWindowFixture,
// fills a temporary drive and stores settings before the window starts, because start-up reads
// them, then changes one control and reads the others. A folder change or filter edit flows into
// the file list, whose count in turn decides whether Command1 is enabled. Functions ending in
// _data supply the rows for the test of the same name. No state is kept in the class between
// tests, and each test closes its window before its fixture goes out of scope.
class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot after every test function and every data row, so a window left open
    // is reported against the test that left it.
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void handlersNestInsideTheSetting();
    void driveNotReadyFallsBackToDriveC();
    void typedFilterRelistsAfterEveryCharacter();
    void filterResetsTheListOnlyWhenItsRowsChange();
    void renameButtonFollowsTheList_data();
    void renameButtonFollowsTheList();
    void filterBlanksAreTrimmed();
    void pickedFilterEqualsTypedFilter();
    void vanishedFolderLeavesNoStaleEntries();
    void leavingTheFilterBoxIsNoPick();
    void filterStepsRunOncePerEdit_data();
    void filterStepsRunOncePerEdit();
    void startUpListsTheRestoredFolderOnce();
    void listsOrderAsTheDesktopDoes_data();
    void listsOrderAsTheDesktopDoes();
};

// Records the order in which two signals arrive for one folder change, and the button's state at
// the first of them, to pin down how the handlers nest.
void TestNavigation::handlersNestInsideTheSetting()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3"}));
    QVERIFY(fixture.storeSetting(QStringLiteral("FileType"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.start();
    // The drive's root holds only the folder Music, so *.mp3 matches nothing there and the button
    // starts disabled.
    QVERIFY(!form.Command1->isEnabled());

    // These run after the window's own handler of the same event: an inner chain has finished
    // before an outer one's handler returns.
    QStringList order;
    // Qt calls slots in the order they were connected, so connecting after start() puts this
    // lambda behind the window's own handler. Its text therefore shows the button as that handler
    // left it.
    connect(form.File1, &FileListBox::folderChanged, &form,
            [&] { order << QStringLiteral("file list, Command1 %1").arg(form.Command1->isEnabled()); });
    connect(form.Dir1, &DirListBox::changed, &form, [&] { order << QStringLiteral("folder"); });

    QCOMPARE(form.Dir1->setPath(TestDrive::drivePath("Music")), Result<>());
    // The file list reports first because the window's handler for the folder change sets the file
    // list's path before it returns. The 1 after Command1 shows that the button was already
    // enabled by then.
    QCOMPARE(order, (QStringList{"file list, Command1 1", "folder"}));
    QCOMPARE(form.File1->path(), TestDrive::drivePath("Music"));
    QCOMPARE(form.File1->count(), 1);
    form.close();
}

void TestNavigation::driveNotReadyFallsBackToDriveC()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3"}));
    QVERIFY(fixture.storeSetting(QStringLiteral("LastFolder"), TestDrive::drivePath("Music")));
    QVERIFY(fixture.storeSetting(QStringLiteral("FileType"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.start();

    // The reply has to be queued before the pick: the box is shown and answered inside
    // setCurrentIndex, as the checks straight after it rely on.
    fixture.env.messages.expect(MessageBox::Ok);
    const int d = form.Drive1->findText(QStringLiteral("d: [CD]"));
    QVERIFY(d >= 0);
    form.Drive1->setCurrentIndex(d); // as the user picking it

    QCOMPARE(fixture.env.messages.shown().size(), 1);
    const auto& box = fixture.env.messages.shown().first();
    QCOMPARE(box.prompt, QStringLiteral("Cannot Rename Files on a Removable Devices  "));
    QCOMPARE(box.buttons, MessageBox::Buttons::Ok);
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    QCOMPARE(box.title, QStringLiteral("Kestrune"));
    QCOMPARE(form.Drive1->drive(), QStringLiteral("c:"));
    QCOMPARE(form.Dir1->path(), TestDrive::drivePath("Music")); // the folder last shown on C
    QCOMPARE(form.File1->count(), 1);
    form.close();
}

// Types into an emptied filter one key at a time and notes text, row count and button state at
// each change, so a skipped or late re-listing shows up as a wrong triple.
void TestNavigation::typedFilterRelistsAfterEveryCharacter()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"a.mp3", "b.mp", "c.m", "d.txt"}));
    Form1& form = fixture.start();

    // Emptied before the lambda is connected, so that clearing the field adds no entry to counts.
    fixture.typeFilter(QString());
    QStringList counts;
    connect(form.Combo1, &QComboBox::editTextChanged, &form, [&] {
        counts << QStringLiteral("%1:%2:%3")
                      .arg(form.Combo1->currentText())
                      .arg(form.File1->count())
                      .arg(form.Command1->isEnabled());
    });
    QTest::keyClicks(form.Combo1->lineEdit(), QStringLiteral("*.mp3"));
    // "*" matches the four files, "*." none of them, and "*.m", "*.mp" and "*.mp3" one each: c.m,
    // b.mp and a.mp3. The pattern has to match the whole name, so "*.m" does not take in b.mp. The
    // button is off only at zero rows.
    QCOMPARE(counts, (QStringList{"*:4:1", "*.:0:0", "*.m:1:1", "*.mp:1:1", "*.mp3:1:1"}));
    QCOMPARE(form.File1->entry(0), QStringLiteral("a.mp3"));
    form.close();
}

void TestNavigation::filterResetsTheListOnlyWhenItsRowsChange()
{
    // A reset lays out every row of the list again: once for a filter that changes the rows (the
    // list is read once more after it, and that read keeps them), never for one that keeps them.
    // Each still leaves nothing selected and the first entry current.
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"a.mp3", "b.mp3", "c.txt"}));
    Form1& form = fixture.start();
    fixture.typeFilter(QStringLiteral("*.mp3"));
    QCOMPARE(form.File1->count(), 2);
    QSignalSpy resets(form.File1->model(), &QAbstractItemModel::modelReset);
    // Selects everything and makes the last row current first, so that a cleared selection and a
    // return to row 0 are visible changes. The spy is cleared just before the edit, which keeps
    // resets from the preparation out of the count.
    const auto step = [&](const std::function<void()>& edit) {
        fixture.selectAll();
        form.File1->setListIndex(form.File1->count() - 1);
        resets.clear();
        edit();
        return QStringLiteral("%1 rows, %2 resets, %3 selected, current %4")
            .arg(form.File1->count())
            .arg(resets.size())
            .arg(form.File1->selectedCount() + int(form.File1->selectionModel()->selectedIndexes().size()))
            .arg(form.File1->listIndex());
    };
    QLineEdit* edit = form.Combo1->lineEdit();
    // The text becomes "*.mp3x", which matches nothing: two rows go to none with one reset, and
    // with no rows the current index is -1.
    QCOMPARE(step([&] { QTest::keyClick(edit, Qt::Key_X); }),
             QStringLiteral("0 rows, 1 resets, 0 selected, current -1"));
    QCOMPARE(step([&] { QTest::keyClick(edit, Qt::Key_Backspace); }),
             QStringLiteral("2 rows, 1 resets, 0 selected, current 0"));
    // Matching ignores case, so the same two rows stay and no reset is due. The selection must
    // still be cleared and the first entry made current, which shows that those steps do not
    // depend on a reset.
    QCOMPARE(step([&] { form.Combo1->setEditText(QStringLiteral("*.MP3")); }),
             QStringLiteral("2 rows, 0 resets, 0 selected, current 0"));
    QCOMPARE(step([&] { form.Combo1->setEditText(QStringLiteral("*.txt")); }),
             QStringLiteral("1 rows, 1 resets, 0 selected, current 0"));
    form.close();
}

void TestNavigation::renameButtonFollowsTheList_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty folder") << "Empty"
                                  << " *.mp3" << false;
    QTest::newRow("matching files") << "Music"
                                    << " *.mp3" << true;
    QTest::newRow("filter matching none") << "Music"
                                          << " *.wav" << false;
    // Without a wildcard the text matches only a file of exactly that name, so a.mp3 and b.MP3 are
    // both left out.
    QTest::newRow("first start text") << "Music"
                                      << "Mp3" << false;
}

void TestNavigation::renameButtonFollowsTheList()
{
    QFETCH(QString, folder);
    QFETCH(QString, filter);
    QFETCH(bool, enabled);
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3", "Music/b.MP3"}));
    QVERIFY(fixture.env.drive.createFolder("Empty"));
    Form1& form = fixture.start();
    // The filter is set before the folder, so the button's state after setPath comes from listing
    // the row's folder under the row's filter.
    form.Combo1->setEditText(filter);
    QCOMPARE(form.Dir1->setPath(TestDrive::drivePath(folder)), Result<>());
    QCOMPARE(form.Command1->isEnabled(), enabled);
    // And back: moving to the folder with matching files under a matching filter enables it.
    form.Combo1->setEditText(QStringLiteral(" *.mp3"));
    // In the "Empty" row this move brings the matching files into the list. In the others the
    // folder is already Music, and the filter edit above has to enable the button.
    QCOMPARE(form.Dir1->setPath(TestDrive::drivePath("Music")), Result<>());
    QVERIFY(form.Command1->isEnabled());
    form.close();
}

void TestNavigation::filterBlanksAreTrimmed()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"a.mp3", "b.wav"}));
    Form1& form = fixture.start();
    form.Combo1->setEditText(QStringLiteral(" *.mp3 "));
    QCOMPARE(form.File1->pattern(), QStringLiteral("*.mp3"));
    QCOMPARE(form.File1->count(), 1);
    // Only the pattern is trimmed. The text in the box keeps its blanks, so a user typing a space
    // does not see it vanish.
    QCOMPARE(form.Combo1->currentText(), QStringLiteral(" *.mp3 "));
    form.close();
}

// Reaches the same filter by a pick and by typing, in two separate windows on identical drives,
// and compares snapshots of the state a filter affects.
void TestNavigation::pickedFilterEqualsTypedFilter()
{
    // Flattens the state into strings so that one comparison covers it and a failure names the
    // differing position. Position 1 holds the entries joined with "|", which the last check of
    // the test reads.
    const auto state = [](Form1& form) {
        QStringList entries;
        for (int i = 0; i < form.File1->count(); ++i)
            entries << form.File1->entry(i);
        return QStringList{form.File1->pattern(),
                           entries.join(QLatin1Char('|')),
                           QString::number(form.Command1->isEnabled()),
                           form.ExtText,
                           QString::number(form.Option1->isEnabled()),
                           form.Combo1->currentText()};
    };
    QStringList picked;
    QStringList typed;
    {
        // The inner scope destroys the first window and its drive before the second fixture is
        // made, so the two runs cannot influence each other.
        MainWindowFixture fixture;
        QVERIFY(fixture.env.drive.createFiles({"a.txt", "b.txt", "c.mp3"}));
        Form1& form = fixture.start();
        const int row = form.Combo1->findText(QStringLiteral(" *.txt"));
        QVERIFY(row >= 0);
        form.Combo1->setCurrentIndex(row); // the pick puts the entry's text into the edit field
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it to complete the pick.
        emit form.Combo1->activated(row);
        picked = state(form);
        form.close();
    }
    {
        MainWindowFixture fixture;
        QVERIFY(fixture.env.drive.createFiles({"a.txt", "b.txt", "c.mp3"}));
        Form1& form = fixture.start();
        fixture.typeFilter(QStringLiteral(" *.txt"));
        typed = state(form);
        form.close();
    }
    QCOMPARE(picked, typed);
    // Equal snapshots could both be wrong, so the entries are also checked against the known
    // answer.
    QCOMPARE(picked.at(1), QStringLiteral("a.txt|b.txt"));
}

void TestNavigation::vanishedFolderLeavesNoStaleEntries()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3", "Music/b.mp3"}));
    QVERIFY(fixture.storeSetting(QStringLiteral("LastFolder"), TestDrive::drivePath("Music")));
    QVERIFY(fixture.storeSetting(QStringLiteral("FileType"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.start();
    QCOMPARE(form.File1->count(), 2);

    // Deleted through the host's path, behind the window's back: the window first meets the
    // missing folder at the filter edit below. An empty list and a disabled button are expected,
    // without a message box.
    QVERIFY(QDir(fixture.env.drive.host("Music")).removeRecursively());
    form.Combo1->setEditText(QStringLiteral(" *.mp"));
    QCOMPARE(form.File1->count(), 0);
    QVERIFY(!form.Command1->isEnabled());
    QVERIFY(fixture.env.messages.shown().isEmpty());
    form.close();
}

// Uses the selection as a marker: running the filter steps clears it, so two files still selected
// at the end show that neither Return nor the loss of focus counted as a pick.
void TestNavigation::leavingTheFilterBoxIsNoPick()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"a.jpg", "b.jpg"}));
    QVERIFY(fixture.storeSetting(QStringLiteral("FileType"), QStringLiteral(" *.jpg")));
    Form1& form = fixture.start();
    // A widget gets keyboard focus only in the active window, so without this the waits for
    // hasFocus would time out.
    QApplication::setActiveWindow(&form);
    fixture.selectAll();
    QCOMPARE(form.ShowSelected(), 2);

    form.Combo1->setFocus();
    QTRY_VERIFY(form.Combo1->hasFocus());
    // An editable QComboBox can emit activated by itself on Return and when its field loses focus,
    // so both are tried while the text stays the same.
    QTest::keyClick(form.Combo1->lineEdit(), Qt::Key_Return);
    form.Text1->setFocus();
    QTRY_VERIFY(form.Text1->hasFocus());
    QCOMPARE(form.ShowSelected(), 2); // not re-read
    QCOMPARE(form.Combo1->currentText(), QStringLiteral(" *.jpg"));
    form.close();
}

void TestNavigation::filterStepsRunOncePerEdit_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("typed character") << "type"
                                     << " *.mp3x";
    // Relies on " *.mpg" being the entry right after " *.mp3" in the box.
    QTest::newRow("pick with the Down key") << "down"
                                            << " *.mpg";
    // A pick that changes the text sends two signals, the text change and then the click. The
    // steps must run for only one of them.
    QTest::newRow("pick by code, then its click") << "index"
                                                  << " *.txt";
    QTest::newRow("pick of the entry shown") << "same"
                                             << " *.mp3";
}

void TestNavigation::filterStepsRunOncePerEdit()
{
    QFETCH(QString, edit);
    QFETCH(QString, expectedText);
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFiles({"a.txt", "b.mp3", "c.mpg"}));
    QVERIFY(fixture.storeSetting(QStringLiteral("FileType"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.start();
    QApplication::setActiveWindow(&form);
    const int shown = form.Combo1->findText(QStringLiteral(" *.mp3"));
    // Gives the box a current row, from which the Down key moves on. The selection is made only
    // after the emitted click, as that click clears it.
    form.Combo1->setCurrentIndex(shown); // as after an earlier pick of the entry shown
    emit form.Combo1->activated(shown);
    fixture.selectAll();
    QCOMPARE(form.ShowSelected(), 1);

    // The filter steps re-list twice: the pattern, then SelectAllFile. Each read is told, whether
    // or not it resets the rows.
    QSignalSpy relisted(&form.File1->listModel(), &FileListModel::entriesRead);
    if (edit == QLatin1String("type")) {
        QTest::keyClicks(form.Combo1->lineEdit(), QStringLiteral("x"));
    } else if (edit == QLatin1String("down")) {
        form.Combo1->setFocus();
        QTRY_VERIFY(form.Combo1->hasFocus());
        QTest::keyClick(form.Combo1, Qt::Key_Down);
    } else if (edit == QLatin1String("index")) {
        const int row = form.Combo1->findText(expectedText);
        form.Combo1->setCurrentIndex(row);
        emit form.Combo1->activated(row);
    } else {
        emit form.Combo1->activated(shown); // the text does not change: the click alone runs
    }
    QCOMPARE(form.Combo1->currentText(), expectedText);
    // Two reads are one run of the filter steps. Four would mean that the text change and the
    // click had each run them.
    QCOMPARE(relisted.count(), 2);
    QCOMPARE(form.ShowSelected(), 0);
    QCOMPARE(form.File1->pattern(), expectedText.trimmed());
    form.close();
}

// Wraps the fixture's file system in one that records its calls, then counts how often the
// restored folder was read. Restoring both a folder and a filter must not cost a listing for each.
void TestNavigation::startUpListsTheRestoredFolderOnce()
{
    MainWindowFixture fixture;
    FaultyFileSystem counting(fixture.env.files);
    QVERIFY(fixture.env.drive.createFiles({"Music/a.mp3", "Music/b.mp3", "Music/Sub/c.mp3"}));
    QVERIFY(fixture.storeSetting(QStringLiteral("LastFolder"), TestDrive::drivePath("Music")));
    QVERIFY(fixture.storeSetting(QStringLiteral("FileType"), QStringLiteral(" *.mp3")));
    Form1& form = fixture.start(&counting);
    // Sub/c.mp3 is absent because only the folder's own files are listed, not those of its
    // subfolders.
    QCOMPARE(fixture.entries(), (QStringList{"a.mp3", "b.mp3"}));
    QVERIFY(form.Command1->isEnabled());
    // Goes through the whole call record each time, so its results are running totals since
    // start-up: 1 at first, then 2 after the filter edit.
    const auto readsOf = [&](FaultyFileSystem::Op op) {
        int reads = 0;
        for (const FaultyFileSystem::Call& call : counting.calls())
            reads += call.op == op && call.path == TestDrive::drivePath("Music") ? 1 : 0;
        return reads;
    };
    QCOMPARE(readsOf(FaultyFileSystem::Op::ListFiles), 1);
    QCOMPARE(readsOf(FaultyFileSystem::Op::ListFolders), 1);

    // A file another program makes is there at the next edit of the filter.
    QVERIFY(fixture.env.drive.createFiles({"Music/d.mp3"}));
    fixture.typeFilter(QStringLiteral(" "));
    QCOMPARE(fixture.entries(), (QStringList{"a.mp3", "b.mp3", "d.mp3"}));
    QCOMPARE(readsOf(FaultyFileSystem::Op::ListFiles), 2);
    form.close();
}

// One expected list per locale serves for both files and folders, since the test creates a folder
// and a text file for each name.
void TestNavigation::listsOrderAsTheDesktopDoes_data()
{
    QTest::addColumn<QByteArray>("locale"); // the user's, as the desktop session sets it
    QTest::addColumn<QStringList>("expected");
    // The orders of ICU's collation with numbers by value, as Dolphin, Nautilus and Thunar list a
    // folder: accents beside their letters, the language's own letters where it puts them.
    QTest::newRow("German") << QByteArray("de_DE.UTF-8")
                            << QStringList{"Äpfel",   "apple",      "eagle",      "éclair",     "emile",
                                           "Émile",   "istanbul 4", "İstanbul 5", "Istanbul 6", "Ofen",
                                           "Ölkanne", "Österreich", "Straße 2",   "Strasse 10", "track9",
                                           "track10", "Zebra",      "zoo",        "zz"};
    // Swedish counts å, ä and ö as letters of their own after z, so "ångström" follows "zebra"
    // where German would put it among the words in a.
    QTest::newRow("Swedish") << QByteArray("sv_SE.UTF-8")
                             << QStringList{"apple", "vals", "wok", "zebra", "ångström", "äpple", "Ödla", "öl"};
    QTest::newRow("Turkish") << QByteArray("tr_TR.UTF-8")
                             << QStringList{"cam", "çay", "dere", "ılık", "Istanbul 6", "istanbul 4", "İstanbul 5"};
    // The base letters are equal, so the accents alone decide, and the earliest difference counts
    // first: "coté" comes before "côte".
    QTest::newRow("French") << QByteArray("fr_FR.UTF-8") << QStringList{"cote", "coté", "côte", "côté"};
    // The digits of the other scripts count by value, so the names run 2, 3, 9, 10, 11, 12.
    QTest::newRow("other scripts' digits")
        << QByteArray("en_US.UTF-8")
        << QStringList{"chapter 2", "chapter ٣", "chapter ９", "chapter 10", "chapter １１", "chapter ١٢"};
    // The C locale keeps code-point order: every accented name after z.
    QTest::newRow("C") << QByteArray("C") << QStringList{"apple", "eagle", "Ofen",  "track9", "track10",
                                                         "Zebra", "zoo",   "Äpfel", "éclair", "Ölkanne"};
}

// The folder list and the file list of the real window, in one order: the user's collation.
void TestNavigation::listsOrderAsTheDesktopDoes()
{
    QFETCH(QByteArray, locale);
    QFETCH(QStringList, expected);
    // Declared before the fixture so that the locale is in force when the window is created and
    // stays so until the fixture is destroyed.
    const LocaleScope user(locale);
    MainWindowFixture fixture;
    QStringList files;
    // Created from last to first, so a list left in creation order cannot pass for a sorted one.
    for (auto name = expected.crbegin(); name != expected.crend(); ++name) {
        QVERIFY(fixture.env.drive.createFolder(QStringLiteral("Music/") + *name));
        files << *name + QStringLiteral(".txt");
    }
    QVERIFY(fixture.startIn(QStringLiteral("Music"), QStringLiteral(" *.txt"), files));
    Form1& form = fixture.form();
    QStringList listed;
    for (const QString& entry : fixture.entries())
        listed << entry.chopped(4);
    QCOMPARE(listed, expected);
    QStringList folders;
    for (int row = 0; row < form.Dir1->model()->rowCount(); ++row)
        folders << form.Dir1->model()->index(row, 0).data().toString();
    // The folder list shows the path down to the open folder and then its subfolders, so the
    // drive's root and Music come before the sorted names.
    QCOMPARE(folders, QStringList{"C:\\"} + QStringList{"Music"} + expected);
    form.close();
}

// Supplies a main with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
