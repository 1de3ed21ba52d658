// SPDX-License-Identifier: GPL-3.0-or-later

// The Rename command end to end: real files, the real window, scripted answers.
#include "DirListBox.h"
#include "DriveListBox.h"
#include "FaultyFileSystem.h"
#include "FileListBox.h"
#include "LyingVolume.h"
#include "MainWindowFixture.h"
#include "MethodRows.h"
#include "Settings.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <mutex>

using namespace std::chrono_literals;

namespace {
// Drives whole rename batches through the real window and compares the folder, the count label and
// the message boxes afterwards. A test starts the fixture on a folder, sets the method and boxes,
// selects entries, queues the answers to expected message boxes and then clicks Command1; results
// are read right after that click, so answers and hooks must be in place before it. Code gets into
// a running batch either through the program's afterHandOff hook, called between entries, or
// through a FaultyFileSystem that holds one rename while a timer works on the window's thread.
// PaintLog shows what had reached the screen by then.
const QChar cr(13);
// The folder every test renames in.
const QString music = QStringLiteral("Music");

// Starts in Music on `names` under `filter`, takes the method `option`, puts `prefix` into the
// prefix box unless it is null, ticks the confirmation as `confirm` says and selects every entry;
// false when the window does not come up on the folder. `files` and `program` as the fixture's
// start takes them.
[[nodiscard]] bool readyToRename(MainWindowFixture& fixture, const QString& filter, const QStringList& names,
                                 const QString& option, const QString& prefix = QString(), bool confirm = false,
                                 FileSystem* files = nullptr, Program* program = nullptr)
{
    // The form is touched only after a successful start. The caller wraps the result in QVERIFY,
    // so a window that did not come up ends the test here rather than in a later, misleading
    // check.
    if (!fixture.startIn(music, filter, names, files, program))
        return false;
    Form1& form = fixture.form();
    // Set in both directions, so that the number of message boxes a test expects does not depend
    // on the state the window came up with.
    form.Check2->setChecked(confirm);
    // The option is the object name of a radio button, such as "Option3". findChild returns null
    // for any other name, so a new caller must use one the window has.
    form.findChild<QRadioButton*>(option)->setChecked(true);
    // Null and empty differ here: QString() leaves Text1 as the window set it, while an empty but
    // non-null string would clear it.
    if (!prefix.isNull())
        form.Text1->setText(prefix);
    fixture.selectAll();
    return true;
}

// The count's text at each paint of the count or of the panel around it, in order: what the
// user saw of it (an empty count has no size of its own; the panel paints where it was). The
// window's thread paints; a rename's thread may ask what was painted last.
class PaintLog : public QObject {
public:
    // Declare the log after the fixture that owns the label: locals are destroyed in reverse
    // order, and the destructor still needs the label and its parent.
    explicit PaintLog(CountLabel* label)
        : m_label(label)
    {
        label->installEventFilter(this);
        label->parentWidget()->installEventFilter(this);
    }
    // The parent is looked up again here, so the label must keep the same parent for the whole
    // life of the log, or the filter on the old one would stay installed.
    ~PaintLog() override
    {
        m_label->removeEventFilter(this);
        m_label->parentWidget()->removeEventFilter(this);
    }
    // The placeholder keeps "nothing painted yet" apart from "painted with an empty text". The row
    // of countPaintedWhileARenameIsSlow that waits for an empty count would otherwise be satisfied
    // before a single paint.
    QString last() const
    {
        const std::lock_guard lock(m_mutex);
        return m_painted.isEmpty() ? QStringLiteral("<nothing painted>") : m_painted.last();
    }
    // Counts paints since this log was made. A test that wants proof of a fresh repaint makes a
    // new log just before asking for one and waits for a count above zero.
    int count() const
    {
        const std::lock_guard lock(m_mutex);
        return int(m_painted.size());
    }
    // Returns a copy made under the lock, so the caller can search the list while further paints
    // are being added.
    QStringList painted() const
    {
        const std::lock_guard lock(m_mutex);
        return m_painted;
    }

protected:
    // Sees the paint event before the widget handles it, and takes the text that the widget is
    // about to draw. One change of the count may be logged more than once, as the label and the
    // panel each add an entry, so users of the log look for a first or last occurrence and not for
    // an exact list.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const std::lock_guard lock(m_mutex);
            m_painted << m_label->text();
        }
        // False lets the event go on to the widget; true would swallow the paint and leave the
        // window undrawn.
        return false;
    }

private:
    CountLabel* m_label;
    // Guards m_painted alone. It is mutable because the const readers lock it too.
    mutable std::mutex m_mutex;
    QStringList m_painted;
};

// Runs `whileHeld` on the window's thread once a rename of `files` is held, then lets it go, also
// when a check inside fails. Nothing runs while the window's thread is itself in the rename.
void duringTheHeldRename(FaultyFileSystem& files, std::function<void()> whileHeld)
{
    // Call this before the click that starts the batch: the timer fires when the window's thread
    // next handles events, which has to happen while the batch waits for the held rename. The file
    // system is captured by reference and must outlive the timer.
    QTimer::singleShot(0, [&files, whileHeld = std::move(whileHeld)] {
        const auto release = qScopeGuard([&] { files.release(); });
        // If no rename is held within three seconds, whileHeld is skipped. Tests therefore start
        // their result flags at false and check them after the batch, so that a hold that did not
        // come about fails the test instead of passing unnoticed.
        if (QTest::qWaitFor([&] { return files.isHolding(); }, 3000))
            whileHeld();
    });
}

// Holds the rename of the entry named `name` for up to three seconds; `ended` runs as it goes on.
void holdRenameOf(FaultyFileSystem& files, const QString& name, std::function<void()> ended = {})
{
    // The backslash in front makes the whole last part of the path match: "b.mp3" holds the rename
    // of "Music\b.mp3" but not that of "Music\ab.mp3".
    files.holdWhen([suffix = QLatin1Char('\\') + name](const QString& path) { return path.endsWith(suffix); }, 3s,
                   std::move(ended));
}
} // namespace

// Qt Test calls a slot ending in _data first and then the slot of the same name once for each row
// it added. Each test builds its own fixture, so tests can be run singly and in any order.
class TestBatch : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and after each data row, when the fixture local to the test function is
    // already destroyed. A window that outlived its fixture is thus reported against the test that
    // left it.
    void cleanup() { QVERIFY(MainWindowFixture::nothingLeftOpen()); }
    void methods_data();
    void methods();
    void confirmationAnsweredNoChangesNothing();
    void nothingSelectedOnlyTellsSo();
    void collisionStopsWithoutLosingAFile();
    void failureAtThirdEntryKeepsTheFirstTwo();
    void secondBatchOnUnrefreshedListFailsAtFirstEntry();
    void startNumberOverflowRenamesNothing();
    void prefixQuestionAnsweredNo();
    void countShownAfterEveryEntry_data();
    void countShownAfterEveryEntry();
    void rootFolderWithDoubledSeparator();
    void exitDuringBatchStopsBetweenEntries();
    void inputHeldWhileBatchRuns_data();
    void inputHeldWhileBatchRuns();
    void namesTakenInAnotherCase_data();
    void namesTakenInAnotherCase();
    void refusedCharactersRenameNothing_data();
    void refusedCharactersRenameNothing();
    void swappedFolderIsNotFollowed();
    void finalCountShownBeforeTheRefresh();
    void countPaintedWhileARenameIsSlow_data();
    void countPaintedWhileARenameIsSlow();
    void countPaintedOnASlowVolume();
    void windowAnswersWhileARenameHangs();
    void exitWhileARenameHangs();
};

// Each row is one complete batch. The number of prompts is also the number of Yes answers that
// methods() queues, so a row whose method asks about the prefix must list both questions, in the
// order they appear.
void TestBatch::methods_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("inputs"); // Text1 .. Text4
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("after"); // the folder's files afterwards, sorted bytewise
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("prompts"); // the confirmation, then the prefix question if one comes

    // The line break is a lone carriage return, the same character as cr, by which
    // confirmationAnsweredNoChangesNothing cuts the prompt in two.
    const QString one = QStringLiteral("Do you want to Rename these files\rselected :  1 Files");
    const QString two = QStringLiteral("Do you want to Rename these files\rselected :  2 Files");
    const QString three = QStringLiteral("Do you want to Rename these files\rselected :  3 Files");
    // The blanks around the prefix are dropped: " Hits_ " and song.mp3 give Hits_song.mp3. The
    // unselected other.mp3 has to stay as it is.
    QTest::newRow("prefix") << "Option1" << QStringList{" Hits_ ", "1", "", ""} << " *.mp3"
                            << QStringList{"other.mp3", "song.mp3"} << QStringList{"song.mp3"}
                            << QStringList{"Hits_song.mp3", "other.mp3"} << "1" << QStringList{one};
    // Only selected entries use up a number: w, x and z become 008, 009 and 010, and y, which lies
    // between them, is skipped without leaving a gap. The question shows the prefix already
    // trimmed, as [Track].
    QTest::newRow("incremental") << "Option2" << QStringList{" Track ", "8", "", ""} << " *.mp3"
                                 << QStringList{"w.mp3", "x.mp3", "y.mp3", "z.mp3"}
                                 << QStringList{"w.mp3", "x.mp3", "z.mp3"}
                                 << QStringList{"Track008.mp3", "Track009.mp3", "Track010.mp3", "y.mp3"} << "3"
                                 << QStringList{three, "Do you want to add prefix [Track] to Selected files "};
    // The new extension is spelled as in the filter, so a.MP3 becomes 098.mp3. Counting on from 99
    // gives 100, where the zero in front falls away and the width stays at three.
    QTest::newRow("incremental takes the filter's extension")
        << "Option2" << QStringList{"", "98", "", ""} << " *.mp3" << QStringList{"a.MP3", "b.mp3", "c.mp3"}
        << QStringList{"a.MP3", "b.mp3", "c.mp3"} << QStringList{"098.mp3", "099.mp3", "100.mp3"} << "3"
        << QStringList{three};
    // The zeros go in front of the sign: -2, -1 and 0 become 00-2, 00-1 and 000. The expected
    // names are listed in byte order, not in the order of numbering.
    QTest::newRow("incremental negative")
        << "Option2" << QStringList{"", "-2", "", ""} << " *.txt" << QStringList{"a.txt", "b.txt", "c.txt"}
        << QStringList{"a.txt", "b.txt", "c.txt"} << QStringList{"00-1.txt", "00-2.txt", "000.txt"} << "3"
        << QStringList{three};
    // The accented letter is there to show that more than ASCII is converted; the extension is
    // raised along with the name.
    QTest::newRow("upper") << "Option3" << QStringList{"", "1", "", ""} << " *.mp3"
                           << QStringList{"My Song.mp3", "café.mp3"} << QStringList{"My Song.mp3", "café.mp3"}
                           << QStringList{"CAFÉ.MP3", "MY SONG.MP3"} << "2" << QStringList{two};
    QTest::newRow("lower") << "Option4" << QStringList{"", "1", "", ""} << " *.mp3" << QStringList{"My Song.MP3"}
                           << QStringList{"My Song.MP3"} << QStringList{"my song.mp3"} << "1" << QStringList{one};
    // A letter following a hyphen, an underscore, a blank or the dot is raised and the others are
    // lowered, so SONG becomes Song and .MP3 becomes .Mp3.
    QTest::newRow("proper") << "Option5" << QStringList{"", "1", "", ""} << " *.mp3"
                            << QStringList{"01-hello_world.MP3", "my SONG.mp3"}
                            << QStringList{"01-hello_world.MP3", "my SONG.mp3"}
                            << QStringList{"01-Hello_World.Mp3", "My Song.Mp3"} << "2" << QStringList{two};
    // Both underscores are replaced, not just the first. The text searched for comes from Text3
    // and its replacement from Text4.
    QTest::newRow("replace") << "Option6" << QStringList{"", "1", "_", " "} << " *.mp3"
                             << QStringList{"my_new_song.mp3"} << QStringList{"my_new_song.mp3"}
                             << QStringList{"my new song.mp3"} << "1" << QStringList{one};
    // One number runs through all patterns, while the extension is chosen for each file: b.WAV
    // matches *.wav and becomes 002.wav between 001.mp3 and 003.mp3.
    QTest::newRow("incremental keeps each file's pattern extension")
        << "Option2" << QStringList{"", "1", "", ""} << " *.mp3;*.wav" << QStringList{"a.mp3", "b.WAV", "c.mp3"}
        << QStringList{"a.mp3", "b.WAV", "c.mp3"} << QStringList{"001.mp3", "002.wav", "003.mp3"} << "3"
        << QStringList{three};
    // b.tar.gz becomes 002.gz although *.tar.gz is the first pattern to match it: just the part
    // after the last dot counts as the extension. The blank before the second pattern must not
    // spoil the match of a.gz.
    QTest::newRow("incremental, first matching pattern")
        << "Option2" << QStringList{"", "1", "", ""} << "*.tar.gz; *.gz" << QStringList{"a.gz", "b.tar.gz"}
        << QStringList{"a.gz", "b.tar.gz"} << QStringList{"001.gz", "002.gz"} << "2" << QStringList{two};
    // A pattern's extension with a wildcard is no extension: its files take the filter's.
    QTest::newRow("incremental, the pattern of every file among others")
        << "Option2" << QStringList{"", "1", "", ""} << " *.*;*.mp3" << QStringList{"a.txt", "b.mp3"}
        << QStringList{"a.txt", "b.mp3"} << QStringList{"001.mp3", "002.mp3"} << "2" << QStringList{two};
    // a.txt and c.tot are listed through *.t?t, whose extension cannot be used in a name, so they
    // become 001.mp3 and 003.mp3.
    QTest::newRow("incremental, a question mark in a pattern's extension")
        << "Option2" << QStringList{"", "1", "", ""} << " *.t?t;*.mp3" << QStringList{"a.txt", "b.mp3", "c.tot"}
        << QStringList{"a.txt", "b.mp3", "c.tot"} << QStringList{"001.mp3", "002.mp3", "003.mp3"} << "3"
        << QStringList{three};
    // Song.MP3 and song.mp3 are equal when case is ignored, so the check for taken names must not
    // let a file collide with its own old name.
    QTest::newRow("case of a file among names taken in another case")
        << "Option4" << QStringList{"", "1", "", ""} << " *.mp3" << QStringList{"Song.MP3", "Tune.mp3"}
        << QStringList{"Song.MP3", "Tune.mp3"} << QStringList{"song.mp3", "tune.mp3"} << "2" << QStringList{two};
    // Both names are upper case already. The batch has to accept them, without taking the file
    // itself for an obstacle, and still count to 2.
    QTest::newRow("unchanged names still count")
        << "Option3" << QStringList{"", "1", "", ""} << " *.mp3" << QStringList{"A.MP3", "B.MP3"}
        << QStringList{"A.MP3", "B.MP3"} << QStringList{"A.MP3", "B.MP3"} << "2" << QStringList{two};
}

void TestBatch::methods()
{
    QFETCH(QString, option);
    QFETCH(QStringList, inputs);
    QFETCH(QString, filter);
    QFETCH(QStringList, files);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, after);
    QFETCH(QString, label);
    QFETCH(QStringList, prompts);

    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(music, filter, files));
    Form1& form = fixture.form();
    form.Check2->setChecked(true);
    // The click lands near the button's left edge, on its indicator. A radio button ignores clicks
    // beyond its indicator and text, so the centre of a wide one might miss.
    QTest::mouseClick(form.findChild<QRadioButton*>(option), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    const QList<QLineEdit*> boxes{form.Text1, form.Text2, form.Text3, form.Text4};
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(inputs[i]);
    QVERIFY(fixture.selectEntries(selected));
    // Checked before the batch, so that a wrong selection shows up here and not as a puzzling
    // difference in the folder.
    QCOMPARE(form.ShowSelected(), int(selected.size()));

    // One Yes for each prompt of the row. A question that does not come leaves an answer pending,
    // and one too many shows up in the comparison of the prompts.
    for (int i = 0; i < prompts.size(); ++i)
        fixture.env.messages.expect(MessageBox::Yes);
    QTest::mouseClick(form.Command1, Qt::LeftButton);

    QCOMPARE(fixture.env.messages.pending(), 0);
    const QList<ScriptedMessageBox::Shown>& shown = fixture.env.messages.shown();
    QStringList shownPrompts;
    for (const auto& box : shown)
        shownPrompts << box.prompt;
    // Compared before the first box is looked at: each row lists at least one prompt, so from here
    // on the list of shown boxes is known not to be empty.
    QCOMPARE(shownPrompts, prompts);
    QCOMPARE(shown.first().buttons, MessageBox::Buttons::YesNo);
    QCOMPARE(shown.first().icon, MessageBox::Icon::Exclamation);
    QCOMPARE(shown.first().title, QStringLiteral("Kestrune"));
    if (shown.size() > 1) {
        QCOMPARE(shown.at(1).icon, MessageBox::Icon::Information);
        QCOMPARE(shown.at(1).title, QStringLiteral("Confirm"));
    }
    QCOMPARE(fixture.env.drive.filesIn("Music"), after);
    QCOMPARE(form.Label4->text(), label);
    QVERIFY(form.Image3->isVisible());
    // Refreshed at the end: the list shows the new names.
    QStringList listed = fixture.entries();
    // The window has its own order for the list, while the expected names are in byte order.
    // Sorting makes the comparison one of contents alone.
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, after); // every row's new names match its filter
    form.close();
}

void TestBatch::confirmationAnsweredNoChangesNothing()
{
    MainWindowFixture fixture;
    QVERIFY(readyToRename(fixture, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3", "c.mp3"}, QStringLiteral("Option3"),
                          QString(), true));
    Form1& form = fixture.form();
    // The answer is queued before the click, because the box is answered while the click is still
    // being handled.
    fixture.env.messages.expect(MessageBox::No);
    bool lampHidden = false;
    // Set by the first hand-off between entries, so a value still false afterwards means that the
    // batch did not reach an entry.
    fixture.env.program.afterHandOff = [&] { lampHidden = true; };
    form.Command1->click();
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    // Section 1 is what follows the first carriage return: the line with the number of files.
    QCOMPARE(fixture.env.messages.shown().first().prompt.section(cr, 1), QStringLiteral("selected :  3 Files"));
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
    QVERIFY(!lampHidden);
    QVERIFY(form.Image3->isVisible());
    QCOMPARE(form.Label4->text(), QString());
    form.close();
}

void TestBatch::nothingSelectedOnlyTellsSo()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), {"a.mp3"}));
    Form1& form = fixture.form();
    // With the confirmation off, the single box checked below can only be the notice about the
    // empty selection.
    form.Check2->setChecked(false);
    fixture.env.messages.expect(MessageBox::Ok);
    form.Command1->click();
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    const auto& box = fixture.env.messages.shown().first();
    QCOMPARE(box.prompt, QStringLiteral("Please Select the files you want to rename"));
    QCOMPARE(box.buttons, MessageBox::Buttons::Ok);
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    QCOMPARE(box.title, QStringLiteral("Kestrune"));
    QCOMPARE(fixture.env.program.handOffs, 0);
    QCOMPARE(fixture.env.drive.filesIn("Music"), QStringList{"a.mp3"});
    form.close();
}

void TestBatch::collisionStopsWithoutLosingAFile()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.env.drive.createFile("Music/A.MP3", "upper"));
    // The two names differ in case alone, and the contents differ so that the surviving files can
    // be told apart afterwards.
    QVERIFY(fixture.env.drive.createFile("Music/a.mp3", "lower"));
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3")));
    Form1& form = fixture.form();
    form.Check2->setChecked(false);
    // A precondition of the test: both files must exist side by side, which needs a host folder
    // that tells upper from lower case.
    QCOMPARE(form.File1->count(), 2);
    form.Option3->setChecked(true);
    fixture.selectAll();
    fixture.env.messages.expect(MessageBox::Ok);
    form.Command1->click();

    QCOMPARE(fixture.env.messages.shown().size(), 1);
    const auto& box = fixture.env.messages.shown().first();
    QCOMPARE(box.prompt, MainWindowFixture::batchReport(QStringLiteral("File already exists")));
    QCOMPARE(box.title, QStringLiteral("QuorVane - Error"));
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    // Raising a.mp3 would give A.MP3, which is taken, while A.MP3 itself keeps its name. Whichever
    // is handled first, both files must remain with their own contents.
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"A.MP3", "a.mp3"}));
    QCOMPARE(fixture.env.drive.content("Music/A.MP3"), QByteArray("upper"));
    QCOMPARE(fixture.env.drive.content("Music/a.mp3"), QByteArray("lower"));
    QVERIFY(form.Image3->isVisible());
    form.close();
}

void TestBatch::failureAtThirdEntryKeepsTheFirstTwo()
{
    MainWindowFixture fixture;
    // The filter allows one character before .txt, so p_3.txt is in the folder but not in the
    // list. It is the obstacle: 1 and 2 become p_1 and p_2, 3 finds p_3.txt taken, and 4 is not
    // tried.
    QVERIFY(readyToRename(fixture, QStringLiteral("?.txt"), {"1.txt", "2.txt", "3.txt", "4.txt", "p_3.txt"},
                          QStringLiteral("Option1"), QStringLiteral("p_")));
    Form1& form = fixture.form();
    fixture.env.messages.expect(MessageBox::Ok);
    form.Command1->click();

    QCOMPARE(fixture.env.messages.shown().last().prompt,
             MainWindowFixture::batchReport(QStringLiteral("File already exists")));
    QCOMPARE(form.Label4->text(), QStringLiteral("2"));
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"3.txt", "4.txt", "p_1.txt", "p_2.txt", "p_3.txt"}));
    // The fixture fills a file with its own path. p_3.txt still holding "Music/p_3.txt" proves
    // that 3.txt was not written over it.
    QCOMPARE(fixture.env.drive.content("Music/p_3.txt"), QByteArray("Music/p_3.txt"));
    QCOMPARE(fixture.entries(), (QStringList{"1.txt", "2.txt", "3.txt", "4.txt"})); // not refreshed
    // The selection stays too, so after a failure the list and its marks are as they were before
    // the click.
    QCOMPARE(form.ShowSelected(), 4);
    QVERIFY(form.Image3->isVisible());
    form.close();
}

void TestBatch::secondBatchOnUnrefreshedListFailsAtFirstEntry()
{
    MainWindowFixture fixture;
    QVERIFY(readyToRename(fixture, QStringLiteral("?.txt"), {"1.txt", "2.txt", "p_2.txt"}, QStringLiteral("Option1"),
                          QStringLiteral("p_")));
    Form1& form = fixture.form();
    fixture.env.messages.expect(MessageBox::Ok);
    form.Command1->click(); // 1.txt renamed, 2.txt collides
    QCOMPARE(form.Label4->text(), QStringLiteral("1"));

    // A different prefix makes the target q_1.txt free, so the second failure can come only from
    // the missing source and not from a taken name.
    form.Text1->setText(QStringLiteral("q_"));
    fixture.env.messages.expect(MessageBox::Ok);
    form.Command1->click(); // 1.txt is gone: the list was not refreshed
    QCOMPARE(fixture.env.messages.shown().size(), 2);
    QCOMPARE(fixture.env.messages.shown().last().prompt,
             MainWindowFixture::batchReport(QStringLiteral("File not found")));
    QCOMPARE(form.Label4->text(), QStringLiteral("1")); // set only after an entry is done
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"2.txt", "p_1.txt", "p_2.txt"}));
    form.close();
}

void TestBatch::startNumberOverflowRenamesNothing()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3"}));
    Form1& form = fixture.form();
    form.Check2->setChecked(false);
    form.Option2->setChecked(true);
    form.Text2->setText(QStringLiteral("40000"));
    // A leftover that is easy to recognise. If it still reads 7 afterwards, the start number was
    // refused before the count was touched.
    form.Label4->setText(QStringLiteral("7"));
    fixture.selectAll();
    fixture.env.messages.expect(MessageBox::Ok);
    form.Command1->click();
    QCOMPARE(fixture.env.messages.shown().last().prompt, MainWindowFixture::batchReport(QStringLiteral("Overflow")));
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"a.mp3", "b.mp3"}));
    QCOMPARE(form.Label4->text(), QStringLiteral("7"));
    QCOMPARE(fixture.env.program.handOffs, 0);
    form.close();
}

void TestBatch::prefixQuestionAnsweredNo()
{
    MainWindowFixture fixture;
    QVERIFY(readyToRename(fixture, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3"}, QStringLiteral("Option2"),
                          QStringLiteral("Track")));
    Form1& form = fixture.form();
    // No refuses the prefix and not the batch: Text1 is emptied and the files are still renamed,
    // to 001.mp3 and 002.mp3. Text2 is not set here, so the numbering starts from the window's own
    // value.
    fixture.env.messages.expect(MessageBox::No);
    form.Command1->click();
    QCOMPARE(fixture.env.messages.shown().size(), 1);
    QCOMPARE(form.Text1->text(), QString());
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"001.mp3", "002.mp3"}));
    form.close();
}

void TestBatch::countShownAfterEveryEntry_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("labels"); // Label4 between two entries, then at the end
    // Entries a, b unselected, c, d selected; the clicks that selected them blanked the label.
    // A typed count reads "0" before the first rename, the others stay empty until it.
    for (const MethodRow& method : methodRows)
        QTest::addRow("%s %s", method.option, method.typedCount ? "counts from 0" : "stays empty")
            << method.option
            << (method.typedCount ? QStringList{" ", "0", "0", "1", "2"} : QStringList{" ", "", "", "1", "2"});
}

void TestBatch::countShownAfterEveryEntry()
{
    QFETCH(QString, option);
    QFETCH(QStringList, labels);
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
    Form1& form = fixture.form();
    form.Check2->setChecked(false);
    form.findChild<QRadioButton*>(option)->setChecked(true);
    // Filled for all methods alike; a method makes use of the boxes it reads, and the rest do not
    // matter to it.
    form.Text1->setText(QStringLiteral("x"));
    form.Text3->setText(QStringLiteral("c"));
    QVERIFY(fixture.selectEntries({"c.mp3", "d.mp3"}));
    QStringList seen;
    bool redLampWhileRunning = true;
    // The number of readings so far is also the index of the next expected label, so the hook must
    // add exactly one reading each time it is called, even when the wait fails.
    fixture.env.program.afterHandOff = [&] {
        // The window shows the count of the entries done within a frame: waited for, not timed.
        const QString expected = labels.value(seen.size());
        // A failed wait gives a warning and the batch goes on: a check macro in this lambda would
        // leave just the lambda. The comparison after the batch turns the wrong reading into a
        // failure.
        if (!QTest::qWaitFor([&] { return form.Label4->text() == expected; }, 5000))
            qWarning("the count never read \"%s\" before entry %d", qPrintable(expected), int(seen.size()));
        seen << form.Label4->text();
        // Once false, the flag stays false, so a lamp that is wrong before any single entry is
        // noticed at the end.
        redLampWhileRunning = redLampWhileRunning && !form.Image3->isVisible() && form.Image1->isVisible();
    };
    // A Yes is queued only for a method that asks about the prefix; the others are expected to run
    // through without a box.
    for (const MethodRow& method : methodRows) {
        if (option == QLatin1String(method.option) && method.asksForPrefix)
            fixture.env.messages.expect(MessageBox::Yes);
    }
    form.Command1->click();
    seen << form.Label4->text();
    QCOMPARE(seen, labels);
    QVERIFY(redLampWhileRunning);
    QVERIFY(form.Image3->isVisible());
    // Sized to its text, though the click before the batch left one blank in it.
    QVERIFY(form.Label4->width() >= form.Label4->fontMetrics().horizontalAdvance(form.Label4->text()));
    QStringList files = fixture.env.drive.filesIn("Music");
    QVERIFY(files.contains("a.mp3") && files.contains("b.mp3")); // unselected, untouched
    form.close();
}

void TestBatch::rootFolderWithDoubledSeparator()
{
    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(QString(), QStringLiteral(" *.mp3"), {"song.mp3"}));
    Form1& form = fixture.form();
    form.Check2->setChecked(false);
    // The root's path already ends in a backslash, unlike that of other folders, so putting a
    // separator and a file name behind it doubles the separator. The rename has to work all the
    // same.
    QCOMPARE(form.Dir1->path(), QStringLiteral("C:\\"));
    form.Option3->setChecked(true);
    fixture.selectAll();
    form.Command1->click();
    QCOMPARE(fixture.env.drive.filesIn(), QStringList{"SONG.MP3"});
    QCOMPARE(form.Label4->text(), QStringLiteral("1"));
    form.close();
}

void TestBatch::exitDuringBatchStopsBetweenEntries()
{
    MainWindowFixture fixture;
    QVERIFY(readyToRename(fixture, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3", "c.mp3", "d.mp3"},
                          QStringLiteral("Option3")));
    Form1& form = fixture.form();
    fixture.env.program.afterHandOff = [&] {
        // The third hand-off comes before the third entry. By then a.mp3 and b.mp3 are renamed,
        // and c.mp3 and d.mp3 must keep their names.
        if (fixture.env.program.handOffs == 3)
            QTest::mouseClick(form.Command3, Qt::LeftButton); // Exit still works
    };
    form.Command1->click();
    QVERIFY(fixture.env.program.isEnding());
    QVERIFY(fixture.env.messages.shown().isEmpty()); // no report
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"A.MP3", "B.MP3", "c.mp3", "d.mp3"}));
    QCOMPARE(fixture.storedSetting(Settings::lastFolder), TestDrive::drivePath("Music"));
    QCOMPARE(fixture.storedSetting(Settings::fileType), QStringLiteral(" *.mp3"));
}

void TestBatch::inputHeldWhileBatchRuns_data()
{
    QTest::addColumn<bool>("screenReader");
    QTest::newRow("keys and clicks") << false;
    // Its actions and edits reach the widgets without an input event.
    QTest::newRow("a screen reader's actions") << true;
}

void TestBatch::inputHeldWhileBatchRuns()
{
    QFETCH(bool, screenReader);

    MainWindowFixture fixture;
    // A file of the same name in a neighbouring folder, to show that the batch and the blocked
    // input leave it alone.
    QVERIFY(fixture.env.drive.createFiles({"Other/a.mp3"}));
    QVERIFY(readyToRename(fixture, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3"}, QStringLiteral("Option1"),
                          QStringLiteral("p")));
    Form1& form = fixture.form();
    // The QVERIFY in this lambda and in the next one returns from the lambda alone, but Qt Test
    // still records the failure.
    const auto press = [](QWidget* widget, const QString& action) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(reader && reader->actionInterface());
        reader->actionInterface()->doAction(action);
    };
    // Tries each way a screen reader can change a text. Were they let through on "p", the box
    // would go to "zzp", "xzp", "zp" and at last "zz", so the later check for "p" would fail.
    const auto edit = [](QWidget* box) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(box);
        QVERIFY(reader && reader->editableTextInterface());
        reader->editableTextInterface()->insertText(0, QStringLiteral("zz"));
        reader->editableTextInterface()->replaceText(0, 1, QStringLiteral("x"));
        reader->editableTextInterface()->deleteText(0, 1);
        reader->setText(QAccessible::Value, QStringLiteral("zz"));
    };
    fixture.env.program.afterHandOff = [&] {
        // Acts once, before the first entry, when the whole batch still lies ahead. At later
        // hand-offs the same input would only be repeated.
        if (fixture.env.program.handOffs != 1)
            return;
        if (screenReader) {
            edit(form.Text1);
            press(form.Option3, QAccessibleActionInterface::toggleAction());
            edit(form.Combo1->lineEdit());
            press(form.Drive1, QAccessibleActionInterface::showMenuAction());
            // Tries to start a second batch from inside the first. Had it got through, the prefix
            // could be put on twice or a message box could appear; the checks below exclude both.
            press(form.Command1, QAccessibleActionInterface::pressAction());
            QTest::qWait(200); // a press clicks once its animation ends
        } else {
            QTest::keyClicks(form.Text1, QStringLiteral("zz"));
            QTest::mouseClick(form.Option3, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
            QTest::keyClicks(form.Combo1->lineEdit(), QStringLiteral("x"));
            QTest::mouseClick(form.Command1, Qt::LeftButton);
        }
    };
    form.Command1->click();
    QCOMPARE(form.Text1->text(), QStringLiteral("p"));
    QVERIFY(form.Option1->isChecked());
    QCOMPARE(form.Combo1->currentText(), QStringLiteral(" *.mp3"));
    // The drop-down list of the drives would still be open here if the screen reader's request to
    // show it had been carried out.
    QVERIFY(!form.Drive1->view()->isVisible());
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"pa.mp3", "pb.mp3"}));
    QCOMPARE(fixture.env.drive.filesIn("Other"), QStringList{"a.mp3"});
    QVERIFY(fixture.env.messages.shown().isEmpty());
    form.close();
}

// Slots defined further down still belong to the test: main and the included meta-object code need
// just the class declaration above.
QTEST_MAIN(TestBatch)
#include "tst_batch.moc"

void TestBatch::namesTakenInAnotherCase_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("inputs"); // Text1, Text3, Text4
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("label");

    // On a case-sensitive volume the host would take "xa.mp3" beside "Xa.mp3"; copied to a stick,
    // one of the two would be lost.
    QTest::newRow("onto another file's name in another case")
        << QStringList{"Xa.mp3", "xb.mp3"} << "Option6" << QStringList{"", "b", "a"} << QStringList{"Xa.mp3", "xb.mp3"}
        << "1";
    // b.mp3 contains no 1 and counts as 1. Taking the 1 out of B1.mp3 would give B.mp3, which
    // differs from b.mp3 by case alone.
    QTest::newRow("a removed character leaves another file's name in another case")
        << QStringList{"b.mp3", "B1.mp3"} << "Option6" << QStringList{"", "1", ""} << QStringList{"B1.mp3", "b.mp3"}
        << "1";
}

void TestBatch::namesTakenInAnotherCase()
{
    QFETCH(QStringList, files);
    QFETCH(QString, option);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, after);
    QFETCH(QString, label);

    MainWindowFixture fixture;
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), files));
    Form1& form = fixture.form();
    form.Check2->setChecked(false);
    QTest::mouseClick(form.findChild<QRadioButton*>(option), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    form.Text1->setText(inputs.at(0));
    form.Text3->setText(inputs.at(1));
    form.Text4->setText(inputs.at(2));
    fixture.selectAll();
    // The label tells whether the batch is expected to fail: with two files, a count of 1 means
    // that it stopped at the second, and a row with the count 2 would expect no box at all.
    const bool fails = label != QString::number(files.size());
    if (fails)
        fixture.env.messages.expect(MessageBox::Ok);
    form.Command1->click();

    QCOMPARE(fixture.env.messages.pending(), 0);
    if (fails)
        QCOMPARE(fixture.env.messages.shown().last().prompt,
                 MainWindowFixture::batchReport(QStringLiteral("File already exists")));
    else
        QCOMPARE(fixture.env.messages.shown().size(), 0);
    QCOMPARE(fixture.env.drive.filesIn("Music"), after);
    // A file that keeps its name must also keep its contents, which the fixture made from its
    // path. Names missing from the expected folder belong to renamed files and are passed over.
    for (const QString& name : files) {
        if (after.contains(name))
            QCOMPARE(fixture.env.drive.content("Music/" + name), ("Music/" + name).toUtf8());
    }
    QCOMPARE(form.Label4->text(), label);
    form.close();
}

void TestBatch::refusedCharactersRenameNothing_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("inputs"); // Text1, Text2, Text3, Text4
    QTest::addColumn<QString>("filter");

    // Incremental left selected while the filter lists every name: "001.*" would be made of each.
    QTest::newRow("incremental under *.*") << "Option2" << QStringList{"", "1", "", ""} << " *.*";
    // Both files, one.mp3 and two.mp3, contain an o, so the very first entry gets a refused name,
    // here ?ne.mp3, and nothing is renamed before the stop.
    QTest::newRow("question mark for a character") << "Option6" << QStringList{"", "1", "o", "?"} << " *.mp3";
    QTest::newRow("colon in the prefix") << "Option1" << QStringList{"c:", "1", "", ""} << " *.mp3";
    QTest::newRow("pipe in the prefix") << "Option1" << QStringList{"a|", "1", "", ""} << " *.mp3";
    QTest::newRow("control character") << "Option6" << QStringList{"", "1", "o", QString(QChar(0x1f))} << " *.mp3";
}

void TestBatch::refusedCharactersRenameNothing()
{
    QFETCH(QString, option);
    QFETCH(QStringList, inputs);
    QFETCH(QString, filter);

    MainWindowFixture fixture;
    // Starts under *.mp3 whatever the row's filter is, since the method has to be chosen while it
    // is available. The row's filter is typed in afterwards.
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), {"one.mp3", "two.mp3"}));
    Form1& form = fixture.form();
    form.Check2->setChecked(false);
    auto* button = form.findChild<QRadioButton*>(option);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    fixture.typeFilter(filter); // may make the method unavailable; it stays selected and runs
    QVERIFY(button->isChecked());
    const QList<QLineEdit*> boxes{form.Text1, form.Text2, form.Text3, form.Text4};
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(inputs[i]);
    fixture.selectAll();
    fixture.env.messages.expect(MessageBox::Ok);
    form.Command1->click();

    QCOMPARE(fixture.env.messages.pending(), 0);
    QCOMPARE(fixture.env.messages.shown().last().prompt,
             MainWindowFixture::batchReport(QStringLiteral("Bad file name or number")));
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"one.mp3", "two.mp3"}));
    form.close();
}

void TestBatch::swappedFolderIsNotFollowed()
{
    // Another program renames the shown folder away and puts another one of the same name in its
    // place between two entries: the batch goes on in the folder it began in, and leaves the
    // newcomer's same-named files alone.
    MainWindowFixture fixture;
    QVERIFY(readyToRename(fixture, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3", "c.mp3"}, QStringLiteral("Option3")));
    Form1& form = fixture.form();
    bool swapped = false; // checked once the batch is over: a check in here would not stop the test
    fixture.env.program.afterHandOff = [&fixture, &swapped] {
        // Before the second entry: a.mp3 is already A.MP3 and moves away with the folder, while
        // b.mp3 and c.mp3 are still to be renamed.
        if (fixture.env.program.handOffs != 2)
            return;
        // The steps are joined so that a failure of any one leaves swapped false, and the test
        // then stops instead of judging a folder that was not exchanged.
        swapped = QDir().rename(fixture.env.drive.host("Music"), fixture.env.drive.host("Moved")) &&
                  fixture.env.drive.createFile("Music/b.mp3", "newcomer b") &&
                  fixture.env.drive.createFile("Music/c.mp3", "newcomer c");
    };
    form.Command1->click();
    // The hook refers to a local that is destroyed before the fixture, so it is taken off as soon
    // as the batch is over.
    fixture.env.program.afterHandOff = nullptr;
    QVERIFY(swapped);

    QCOMPARE(fixture.env.messages.shown().size(), 0);
    QCOMPARE(fixture.env.drive.filesIn("Moved"), (QStringList{"A.MP3", "B.MP3", "C.MP3"}));
    QCOMPARE(fixture.env.drive.filesIn("Music"), (QStringList{"b.mp3", "c.mp3"}));
    QCOMPARE(fixture.env.drive.content("Music/b.mp3"), QByteArray("newcomer b"));
    // The contents come from the original path, Music/c.mp3, so the renamed file is the one the
    // batch began with and not the newcomer.
    QCOMPARE(fixture.env.drive.content("Moved/C.MP3"), QByteArray("Music/c.mp3"));
    QCOMPARE(form.Label4->text(), QStringLiteral("3"));
    form.close();
}

void TestBatch::finalCountShownBeforeTheRefresh()
{
    // The last count is painted before the list is read again, not only when the batch is over.
    MainWindowFixture fixture;
    QStringList files;
    for (int i = 0; i < 40; ++i)
        files << QStringLiteral("t%1.mp3").arg(i);
    QVERIFY(readyToRename(fixture, QStringLiteral(" *.mp3"), files, QStringLiteral("Option3")));
    Form1& form = fixture.form();

    // The refresh reads the folder through the file list; at that moment the count must be
    // on the screen: a paint of Label4 with the final text has happened.
    PaintLog log(form.Label4);
    QString paintedAtRefresh;
    // The signal comes before the list is emptied, and the slot runs at once, so it sees the last
    // paint made before the refresh. With the log as context object, the connection ends when the
    // log does.
    QObject::connect(form.File1->model(), &QAbstractItemModel::modelAboutToBeReset, &log,
                     [&] { paintedAtRefresh = log.last(); });
    form.Command1->click();

    QCOMPARE(fixture.env.messages.shown().size(), 0);
    QCOMPARE(paintedAtRefresh, QStringLiteral("40"));
    form.close();
}

void TestBatch::countPaintedWhileARenameIsSlow_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("slow");    // the entry whose rename takes seconds
    QTest::addColumn<QString>("painted"); // the count on the screen meanwhile

    const QStringList ae{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"};
    // d.mp3 is the first selected entry, so while its rename is held none is done: a typed count
    // reads 0 and an untyped one is empty. While e.mp3 is held, d.mp3 is done and the count reads
    // 1.
    QTest::newRow("typed count: 0 before the first rename ends")
        << "Option3" << ae << QStringList{"d.mp3", "e.mp3"} << "d.mp3"
        << "0";
    QTest::newRow("untyped count: empty before the first rename ends")
        << "Option6" << ae << QStringList{"d.mp3", "e.mp3"} << "d.mp3"
        << "";
    QTest::newRow("the count of the renames done") << "Option3" << ae << QStringList{"d.mp3", "e.mp3"} << "e.mp3"
                                                   << "1";
    QStringList many;
    // The numbers are padded to three digits, a000.mp3 to a599.mp3. The window has to get past all
    // of these unselected entries and still paint the 0 while z.mp3 is held.
    for (int i = 0; i < 600; ++i)
        many << QStringLiteral("a%1.mp3").arg(i, 3, 10, QLatin1Char('0'));
    QTest::newRow("600 entries not selected before a slow one")
        << "Option3" << (QStringList(many) << "z.mp3") << QStringList{"z.mp3"} << "z.mp3"
        << "0";
}

void TestBatch::countPaintedWhileARenameIsSlow()
{
    // A volume that answers slowly (a network share, a stick's worn flash): the count the window
    // shows is that of the entries done, even while one rename takes seconds.
    QFETCH(QString, option);
    QFETCH(QStringList, files);
    QFETCH(QStringList, selected);
    QFETCH(QString, slow);
    QFETCH(QString, painted);

    MainWindowFixture fixture;
    // Wraps the fixture's own file system, so renames really happen and just the chosen one is
    // delayed.
    FaultyFileSystem faulty(fixture.env.files);
    Program program; // the program's own hand-off, without a test's hook
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), files, &faulty, &program));
    Form1& form = fixture.form();
    form.Check2->setChecked(false);
    form.findChild<QRadioButton*>(option)->setChecked(true);
    form.Text3->setText(QStringLiteral("q")); // Replace changes no name: still renamed and counted
    QVERIFY(fixture.selectEntries(selected));
    // A stale number, which must have left the screen by the time the slow rename is under way.
    form.Label4->setText(QStringLiteral("7")); // what an earlier batch left
    PaintLog log(form.Label4);
    QString paintedWhenItEnded;
    // Takes the last painted text at the moment the held rename goes on. This may run on the
    // rename's thread, so it asks the locked log and not the label.
    holdRenameOf(faulty, slow, [&] { paintedWhenItEnded = log.last(); });
    // Let go as soon as the count is on the screen, rather than after seconds.
    duringTheHeldRename(faulty, [&] { (void)QTest::qWaitFor([&] { return log.last() == painted; }, 3000); });
    form.Command1->click();

    // The text that was on the screen, not the label's current one. If no paint came through at
    // all, the log's placeholder makes this comparison fail.
    QCOMPARE(paintedWhenItEnded, painted);
    QCOMPARE(form.Label4->text(), QString::number(selected.size()));
    QVERIFY(fixture.env.messages.shown().isEmpty());
    form.close();
}

void TestBatch::countPaintedOnASlowVolume()
{
    // A volume that takes a second for each rename of d.mp3 and e.mp3 (its links, the way it
    // renames without replacing): the window paints "0" while d's goes on, and "1" while e's does.
    LyingVolume volume;
    // The volume cannot be mounted on every machine; the test is then skipped with the reason and
    // not failed.
    if (!volume.isMounted())
        QSKIP(qPrintable(QStringLiteral("no lying volume: ") + volume.whyNot()));
    // Set before the fixture is made, so that the fixture's folder is created on this volume.
    const TestDriveRoot onVolume(volume.mountPoint());
    MainWindowFixture fixture;
    Program program;
    QVERIFY(fixture.startIn(music, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"}, nullptr,
                            &program));
    Form1& form = fixture.form();
    form.Check2->setChecked(false);
    form.Option3->setChecked(true);
    QVERIFY(fixture.selectEntries({"d.mp3", "e.mp3"}));
    PaintLog log(form.Label4);
    {
        // The pattern names the targets: Option3 turns d.mp3 and e.mp3 into D.MP3 and E.MP3. The
        // inner scope ends the delay right after the batch, before the folder is read for the
        // checks.
        const LyingVolume::Lies lies(volume, QStringLiteral("slow-on=link:[DE].MP3"));
        QVERIFY(lies.taken());
        form.Command1->click();
    }

    const QStringList painted = log.painted();
    // The first occurrence of each count is enough, as a text may be painted several times. A
    // count that is missing gives -1 and breaks the rising order tested below.
    const qsizetype zero = painted.indexOf(QStringLiteral("0"));
    const qsizetype one = painted.indexOf(QStringLiteral("1"));
    QVERIFY2(zero >= 0 && one > zero && painted.indexOf(QStringLiteral("2")) > one,
             qPrintable(painted.join(QLatin1Char('|'))));
    QVERIFY(fixture.env.messages.shown().isEmpty());
    QCOMPARE(fixture.env.drive.filesIn(music), (QStringList{"D.MP3", "E.MP3", "a.mp3", "b.mp3", "c.mp3"}));
    form.close();
}

void TestBatch::windowAnswersWhileARenameHangs()
{
    MainWindowFixture fixture;
    FaultyFileSystem faulty(fixture.env.files);
    Program program;
    QVERIFY(readyToRename(fixture, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3", "c.mp3"}, QStringLiteral("Option3"),
                          QString(), false, &faulty, &program));
    Form1& form = fixture.form();
    // Stays false if the code for the held rename does not run, so the check after the batch
    // covers that case too.
    std::atomic<bool> answered = false; // before the held rename went on
    holdRenameOf(faulty, QStringLiteral("b.mp3"));

    // A click on a box the batch does not read, an event posted to the window's thread, and a
    // repaint of the window all come through while the rename hangs.
    duringTheHeldRename(faulty, [&] {
        // The batch was started with Check2 off, so finding it ticked proves that the click was
        // delivered and handled.
        QTest::mouseClick(form.Check2, Qt::LeftButton);
        bool delivered = false;
        QTimer::singleShot(0, [&] { delivered = true; });
        // A new log, made just before the update: a count above zero can only come from a paint
        // during the hold.
        PaintLog log(form.Label4);
        form.Label4->update();
        const bool repainted = QTest::qWaitFor([&] { return delivered && log.count() > 0; }, 3000);
        // The hold is asked for last. The rename goes on by itself after three seconds, and an
        // answer that came only then must not count.
        answered = form.Check2->isChecked() && repainted && faulty.isHolding();
    });
    form.Command1->click();

    QVERIFY(answered);
    QCOMPARE(fixture.env.drive.filesIn(music), (QStringList{"A.MP3", "B.MP3", "C.MP3"}));
    form.close();
}

void TestBatch::exitWhileARenameHangs()
{
    // Exit while a rename hangs closes the window and stores the settings at once; the batch
    // ends when that rename returns, before the next entry.
    MainWindowFixture fixture;
    FaultyFileSystem faulty(fixture.env.files);
    Program program;
    QVERIFY(readyToRename(fixture, QStringLiteral(" *.mp3"), {"a.mp3", "b.mp3", "c.mp3", "d.mp3"},
                          QStringLiteral("Option3"), QString(), false, &faulty, &program));
    Form1& form = fixture.form();
    std::atomic<bool> closedAtOnce = false; // before the held rename went on
    holdRenameOf(faulty, QStringLiteral("b.mp3"));
    duringTheHeldRename(faulty, [&] {
        QTest::mouseClick(form.Command3, Qt::LeftButton);
        // All four have to be true while the rename is still held: the window gone, the program
        // ending, the drive stored and the hold not yet over. Otherwise Exit would have waited for
        // the rename.
        closedAtOnce = !form.isVisible() && program.isEnding() &&
                       fixture.storedSetting(Settings::lastDrive) == QStringLiteral("c:") && faulty.isHolding();
    });
    form.Command1->click();

    QVERIFY(closedAtOnce);
    QVERIFY(fixture.env.messages.shown().isEmpty()); // no report
    // The held rename is finished and not undone, so B.MP3 is in the folder, while c.mp3 and d.mp3
    // were not begun.
    QCOMPARE(fixture.env.drive.filesIn(music), (QStringList{"A.MP3", "B.MP3", "c.mp3", "d.mp3"}));
}
