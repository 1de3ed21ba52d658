// SPDX-License-Identifier: GPL-3.0-or-later

// Batches, the Rename File dialog and "Delete this file" on folders of names chosen to collide,
// each round checked against a model of the whole drive: no file is overwritten or lost, and
// nothing changes but what the method, the typed name or the chosen entry names.
// Seeded: QV_PROPERTY_ROUNDS sets how many rounds each test runs (40 unless set), and
// QV_PROPERTY_SEED replays one round.
#include "CaseTable.h"
#include "DirListBox.h"
#include "FileListBox.h"
#include "Form2.h"
#include "MainWindowFixture.h"
#include "MethodRows.h"
#include "NamingOracle.h"
#include "ResultText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace {
// The confirmation prompt puts this carriage return between its two lines. sameBoxes compares
// prompts exactly, so a line feed in its place would fail the round.
const QChar cr(13);

// A run of consecutive seeds: round i uses first + i, so each round can be repeated alone from its
// own number.
struct Seeds {
    quint32 first;
    int count;
};

// A replay seed wins over the number of rounds and gives just that one round. An unset variable or
// text that is no unsigned number leaves ok false, while "0" is a seed like another.
Seeds seeds()
{
    bool ok = false;
    const quint32 replay = qEnvironmentVariable("QV_PROPERTY_SEED").toUInt(&ok);
    if (ok)
        return {replay, 1};
    // Zero, a negative number or text that is no number falls back to 40, so a mistyped setting
    // cannot make the tests pass without running a round. The default run thus covers seeds 1 to
    // 40.
    const int rounds = qEnvironmentVariableIntValue("QV_PROPERTY_ROUNDS", &ok);
    return {1, ok && rounds > 0 ? rounds : 40};
}

// One generator, seeded with the round's seed, makes the random choices of a round. The order of
// the draws is therefore part of what a seed means: a draw added, removed or moved changes the
// rounds after it, and a seed noted earlier no longer replays the same case.
class Dice {
public:
    explicit Dice(quint32 seed)
        : m_rng(seed)
    {
    }
    // Gives 0 to n - 1, so n must be above 0; callers with a list that may be empty have to guard
    // against that first.
    int below(int n) { return int(m_rng.bounded(n)); }
    // generateDouble stays below 1, so a chance of 1 always comes true and a chance of 0 never
    // does.
    bool chance(double p) { return m_rng.generateDouble() < p; }
    // Needs a list that is not empty, and returns a reference into it: copy the item if the list
    // can grow or go away while the item is still in use.
    template<typename T> const T& pick(const QList<T>& items) { return items.at(below(int(items.size()))); }

private:
    QRandomGenerator m_rng;
};

// Case variants, names that one method maps onto another, blanks, dots, letters whose case
// mapping changes their length or lands on plain ASCII, é composed and decomposed, the first and
// the last of the letters that make up a word for Proper Case.
const QStringList stems{"a",
                        "A",
                        "b",
                        "B",
                        "song",
                        "Song",
                        "SONG",
                        "my song",
                        "my_song",
                        "my  song",
                        " lead",
                        "trail ",
                        "a.b",
                        "a_b",
                        "a b",
                        ".hidden",
                        "",
                        "...",
                        "x.",
                        "\u00e9",
                        "e\u0301",
                        "\u00c9",
                        "E\u0301",
                        "caf\u00e9",
                        "cafe\u0301",
                        "CAF\u00c9",
                        "\u00df",
                        "SS",
                        "ss",
                        "stra\u00dfe",
                        "STRASSE",
                        "\u0130",
                        "i\u0307",
                        "\u0131",
                        "I",
                        "i",
                        "\u01c5",
                        "\u01c4",
                        "\u01c6",
                        "\u212a",
                        "k",
                        "K",
                        "\ufb01",
                        "FI",
                        "\u00f1and\u00fa",
                        "-dash",
                        "001",
                        "002",
                        "100",
                        "x001",
                        "p001",
                        "pa",
                        "Hits_a",
                        "01-hello_world",
                        "rock'n'roll (live)",
                        "2pac",
                        "jazzy",
                        "\u00c5NGSTR\u00d6M",
                        "\uff46\uff55\uff4c\uff4c",
                        "\u03a3\u0391\u03a3"};
// Repeats are weights: four draws in ten give plain ".mp3", so that a usual filter lists enough
// files to collide. The rest vary the case, end in something else, have no extension or end in a
// blank.
const QStringList extensions{".mp3", ".mp3", ".mp3", ".mp3", ".MP3", ".Mp3", ".txt", ".mp3.txt", "", ".mp3 "};
// The doubled entry is a weight. "*.*" is kept for rounds limited to the case methods;
// randomLayout draws again when it comes up in another round.
const QStringList filters{" *.mp3", " *.mp3", "*.MP3", "*.mp3;*.txt", "*.m?3", "*.*"};
// Besides plain letters these hold prefixes of nothing but blanks, one of 250 letters that leaves
// five bytes up to the 255 hostCanCarry allows, and ones with a separator, which turn the new name
// into a path to an existing folder, a missing one or the parent.
const QStringList prefixes{"",      "",          "   ",     "p",  "p", " Hits_ ", "A",
                           "a",     "\u00e9",    "e\u0301", "-",  ".", "x.",      QString(250, QLatin1Char('L')),
                           "sub\\", "nowhere\\", "..\\",    "\\", "/", "sub/"};
// What is typed into Text2, the number the batch must read from it, and whether reading it must
// end in an overflow instead.
struct Start {
    const char* text;
    qint64 value;
    bool overflow;
};
// Halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4. Text that is not wholly a
// number gives 1, even "12abc". 32767 is the largest start expected to be accepted; for "40000"
// the value only feeds the sample number, since an Increment batch stops before using it.
const QList<Start> starts{{"1", 1, false},        {" 7 ", 7, false}, {"8", 8, false},     {"98", 98, false},
                          {"-2", -2, false},      {"0", 0, false},   {"2.5", 2, false},   {"3.5", 4, false},
                          {"abc", 1, false},      {"", 1, false},    {"12abc", 1, false}, {"40000", 0, true},
                          {"32767", 32767, false}};
// No emoji here: half a surrogate pair in a new name is a fault of its own (tst_hostilenames),
// which would end every round that meets it.
const QStringList replaceFrom{"_", " ", ".", "a", "A", "\u00e9", "e", "\u0301", "s", "", "bz", "S"};
// The separators make Replace turn a plain name into a path, so that a batch can aim at another
// folder. "SS" is longer than the single character Replace takes from a box.
const QStringList replaceTo{"", " ", "-", "_", "A", "a", ".", "\u00e9", "x", "\\", "/", "SS"};

// Whether a file of exactly this name can be made in one folder. It screens the random names and
// also the names another program is to take, because a new name may be empty or hold a separator.
bool hostCanCarry(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           bytes.size() <= 255 && QString::fromUtf8(bytes) == name;
}

// For the root no slash is added, so the result stays relative and matches the keys of a snapshot.
QString joinRelative(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// A folder to work in, with neighbours a stray move could reach: a subfolder, a sibling folder
// and the drive's root.
struct Layout {
    QString folder; // relative host path, "" for the root
    QString filter;
    // Only the files placed in the folder itself. The neighbours createLayout adds are not in
    // here, so code that needs their names has to add them.
    QStringList names;
};

// False when a file cannot be made.
[[nodiscard]] bool createLayout(TestDrive& drive, const Layout& layout, quint32 seed)
{
    int serial = 0;
    // The serial number gives each file a content of its own. Without that, two files that swapped
    // places or one that replaced another could look the same to the checks.
    const auto content = [&] { return QStringLiteral("seed %1 file %2").arg(seed).arg(++serial).toUtf8(); };
    for (const QString& name : layout.names) {
        if (!drive.createFile(joinRelative(layout.folder, name), content()))
            return false;
    }
    // The neighbours carry names a batch could also produce, so a stray move would hit something.
    // A root layout gets no root.mp3, which would land in the shown folder itself and not beside
    // it.
    return drive.createFile(joinRelative(layout.folder, "sub/inner.mp3"), content()) &&
           drive.createFile("Work/Sibling/a.mp3", content()) && drive.createFile("Work/Sibling/A.MP3", content()) &&
           (layout.folder.isEmpty() || drive.createFile("root.mp3", content()));
}

// Random names, then names the round's own method would produce from some of them.
QStringList collidingNames(Dice& dice, const std::function<QString(const QString&)>& method)
{
    QStringList names;
    // Drops names the host cannot carry and exact repeats. Names that differ only in case both
    // stay in, since they are the collisions wanted.
    const auto add = [&](const QString& name) {
        if (hostCanCarry(name) && !names.contains(name))
            names << name;
    };
    // Three to nine names. The loop goes by the size reached and not by the number of draws,
    // because add may drop a draw.
    const int count = 3 + dice.below(7);
    while (names.size() < count)
        add(dice.pick(stems) + dice.pick(extensions));
    // Up to three times, a name already chosen is sent through the method and through a plain
    // change of case. If the method makes "SONG.MP3" of "song.mp3", both are then in the folder
    // and renaming the first must fail.
    for (int i = dice.below(4); i > 0; --i) {
        // A copy, because add may grow the list and move its items while a reference into it was
        // still in use.
        const QString base = dice.pick(names);
        add(method(base));
        add(dice.chance(0.5) ? base.toUpper() : base.toLower());
    }
    return names;
}

// Ends without a separator of its own accord as far as the callers go: they append a backslash
// before the file name.
QString folderDrivePath(const Layout& layout)
{
    return TestDrive::drivePath(layout.folder);
}

// The names of the model's files in the layout's folder that its filter lists, sorted.
QStringList listedIn(const DriveSnapshot& state, const Layout& layout)
{
    const QByteArray folder = layout.folder.toUtf8();
    QStringList names;
    for (const auto& [path, entry] : state.entries) {
        const qsizetype slash = path.lastIndexOf('/');
        // A path without a slash lies in the root. Its parent is then empty, just like the folder
        // of a root layout, so both kinds of layout go through the same comparison.
        const QByteArray parent = slash < 0 ? QByteArray() : path.left(slash);
        const QString name = QString::fromUtf8(path.mid(slash + 1));
        if (parent == folder && entry.kind == DriveSnapshot::Kind::File && filterLists(layout.filter, name))
            names << name;
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Takes its list by value, so the caller keeps the order shown in the window, which the numbering
// methods depend on. It sorts the same way as listedIn, so the two results can be compared
// directly.
QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The quotes make blanks at either end and empty names visible in a failure message.
QString describeNames(const QStringList& names)
{
    QStringList shown;
    for (const QString& name : names)
        shown << QLatin1Char('"') + readableName(name) + QLatin1Char('"');
    return shown.join(QStringLiteral(", "));
}

// The parts of a message box that must match. The answer given is left out, as the test chooses it
// itself.
struct Box {
    QString prompt;
    MessageBox::Buttons buttons;
    MessageBox::Icon icon;
    QString title;
};

// Prompts are cut to 160 characters for the report only; sameBoxes compares them in full.
QString describeBoxes(const QList<Box>& boxes)
{
    QStringList lines;
    for (const Box& box : boxes)
        lines << QStringLiteral("[%1] %2").arg(box.title, readableName(box.prompt).left(160));
    return lines.join(QStringLiteral(" | "));
}

// Copies the boxes in the order they came. Rounds with several attempts clear the messages after
// each one, so that the result holds the boxes of the current attempt alone.
QList<Box> shownBoxes(const ScriptedMessageBox& messages)
{
    QList<Box> boxes;
    for (const auto& shown : messages.shown())
        boxes.append({shown.prompt, shown.buttons, shown.icon, shown.title});
    return boxes;
}

// Order and number count as well: std::equal with both ends given is false for lists of different
// length, so a box too many or too few fails.
bool sameBoxes(const QList<Box>& a, const QList<Box>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Box& x, const Box& y) {
        return x.prompt == y.prompt && x.buttons == y.buttons && x.icon == y.icon && x.title == y.title;
    });
}

// The box with which a batch stops on an error number, whether the error came from reading the
// start number or from a rename.
Box reportBox(int number)
{
    return {MainWindowFixture::batchReport(errorDescription(number)), MessageBox::Buttons::Ok,
            MessageBox::Icon::Information, QStringLiteral("QuorVane - Error")};
}

// Everything a round checks about the drive: the contents all there, and exactly the model's state.
// `contents` are the file contents the drive must hold: those from before, plus what another
// program wrote, minus what a delete rightly took.
// False, with the first difference in a warning, when one of them does not hold.
[[nodiscard]] bool checkDrive(const QString& context, const DriveSnapshot& before, const DriveModel& model,
                              const TestDrive& drive, const QString& folder, bool inputsNameOtherFolders,
                              QList<QByteArray> contents)
{
    const DriveSnapshot after = DriveSnapshot::of(drive.hostRoot());
    std::sort(contents.begin(), contents.end());
    // Warns and gives false in one expression, so each check below can end the function with its
    // own reason.
    const auto fails = [&](const QString& what) {
        qWarning("%s", qPrintable(context + QStringLiteral(": ") + what));
        return false;
    };
    // Contents come first and without regard to names, so a lost file is reported as lost and not
    // merely as a difference from the model. Both sides are sorted lists, hence two files with
    // equal content count twice.
    if (after.fileContents() != contents)
        return fails(QStringLiteral("a file's content was lost or doubled\n") + before.difference(after));
    // Once a new name held a separator, a change elsewhere can be right and this check is skipped.
    // The comparison with the model below still covers the whole drive then.
    if (!inputsNameOtherFolders && after.outside(folder.toUtf8()) != before.outside(folder.toUtf8()))
        return fails(QStringLiteral("something outside the shown folder changed\n") +
                     before.outside(folder.toUtf8()).difference(after.outside(folder.toUtf8())));
    // The strictest check, since it also ties each content to its path and mode. It runs last
    // because its message says less about what kind of damage was done.
    if (after != model.state())
        return fails(QStringLiteral("the drive is not as predicted\n") + model.state().difference(after));
    return true;
}

// Whether the folder of a relative host path holds an entry of that name in any letter case.
bool takenInAnyCase(const DriveSnapshot& state, const QByteArray& path)
{
    // Only the last part of the path is folded; the folder must match exactly. In the root
    // lastIndexOf gives -1, which std::max turns into an empty parent.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray parent = path.left(std::max<qsizetype>(slash, 0));
    const QString folded = QString::fromUtf8(path.mid(slash + 1)).toCaseFolded();
    for (const auto& [other, entry] : state.entries) {
        const qsizetype otherSlash = other.lastIndexOf('/');
        if (other.left(std::max<qsizetype>(otherSlash, 0)) == parent &&
            QString::fromUtf8(other.mid(otherSlash + 1)).toCaseFolded() == folded)
            return true;
    }
    return false;
}

// Both separators count, as typed names may use either. ".." alone holds none and does not count
// as another folder here.
bool namesOtherFolder(const QString& text)
{
    return text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('/'));
}

Layout randomLayout(Dice& dice, bool caseMethodsOnly, const std::function<QString(const QString&)>& method)
{
    Layout layout;
    // About one round in seven works in the drive's root, where paths have no folder part and
    // joining them goes a different way.
    layout.folder = dice.chance(0.15) ? QString() : QStringLiteral("Work/Folder");
    layout.filter = dice.pick(filters);
    // Outside the case methods a round does not use "*.*", so the filter is drawn again until it
    // is another one. The list has others, which lets the loop end.
    if (!caseMethodsOnly)
        while (withoutBlanks(layout.filter) == QLatin1String("*.*"))
            layout.filter = dice.pick(filters);
    layout.names = collidingNames(dice, method);
    if (layout.folder.isEmpty())
        layout.names.removeAll(QStringLiteral("root.mp3"));
    return layout;
}

// Starts the window on the layout and checks it lists exactly the files the filter matches; null,
// with the reason in a warning, when it does not.
Form1* startOnLayout(MainWindowFixture& fixture, const Layout& layout, const DriveSnapshot& before,
                     const QString& context)
{
    if (!fixture.startIn(layout.folder, layout.filter)) {
        qWarning("%s: the window did not come up on its folder", qPrintable(context));
        return nullptr;
    }
    Form1& form = fixture.form();
    const QStringList listed = sorted(fixture.entries());
    const QStringList expected = listedIn(before, layout);
    // The predictions walk through the entries the window shows. A wrong list has to end the round
    // here, or it would later look like a wrong rename or delete.
    if (listed != expected) {
        qWarning("%s",
                 qPrintable(context + QStringLiteral(": the list shows %1 in %2, expected %3")
                                          .arg(describeNames(listed), form.Dir1->path(), describeNames(expected))));
        return nullptr;
    }
    return &form;
}

// Whether the list shows, in any order, what the model's drive holds under the layout's filter;
// false, with both in a warning, when it does not.
[[nodiscard]] bool listsModel(const MainWindowFixture& fixture, const DriveModel& model, const Layout& layout,
                              const QString& context)
{
    // The expected names come from the model and not from the disk. Callers run checkDrive first,
    // so a mismatch here points at the list and not at the files.
    const QStringList listed = sorted(fixture.entries());
    const QStringList expected = listedIn(model.state(), layout);
    if (listed == expected)
        return true;
    qWarning("%s", qPrintable(context + QStringLiteral(": the list shows %1, expected %2")
                                            .arg(describeNames(listed), describeNames(expected))));
    return false;
}

// One round's window on a layout made for it, the drive as it was then and the model following it.
struct LayoutRound {
    MainWindowFixture fixture;
    DriveSnapshot before;
    // Starts on an empty drive and is of no use until start gives it the real snapshot.
    DriveModel model{DriveSnapshot()};

    // Makes the layout, with the files named in `readOnly` read-only, and starts on it; null, with
    // the reason in a warning, when a file cannot be made or the window does not list the layout.
    [[nodiscard]] Form1* start(const Layout& layout, quint32 seed, const QString& context,
                               const QStringList& readOnly = {})
    {
        // The order matters: files first, then their modes, then the snapshot, then the window.
        // Each step relies on what the one before left on the drive.
        if (!createLayout(fixture.env.drive, layout, seed)) {
            qWarning("%s: the layout could not be made", qPrintable(context));
            return nullptr;
        }
        for (const QString& name : readOnly) {
            if (!QFile::setPermissions(fixture.env.drive.host(joinRelative(layout.folder, name)),
                                       QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)) {
                qWarning("%s: %s could not be made read-only", qPrintable(context), qPrintable(readableName(name)));
                return nullptr;
            }
        }
        // Taken after the modes are set, so that read-only files are read-only in the model too,
        // and before the window starts, so that a change made by starting up would be noticed.
        before = fixture.snapshot();
        model = DriveModel(before);
        return startOnLayout(fixture, layout, before, context);
    }
};
} // namespace

// Three of the tests hand a round function to runRounds, which counts through the seeds; the last
// one runs over a fixed table instead. What initTestCase learns about the volume is shared by the
// rounds, while the outcomes belong to one test at a time.
class TestBatchProperty : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void batchNeverOverwritesOrLoses();
    void renameDialogNeverOverwritesOrLoses();
    void deleteRemovesOnlyTheChosenWritableFile();
    void everyMethodOverLettersOfEveryKind_data();
    void everyMethodOverLettersOfEveryKind();

private:
    // How the rounds ended, for the summary: a property that never meets a collision proves little.
    QMap<QString, int> m_outcomes;
    // Set once in initTestCase by asking a real drive, because the answer depends on the volume
    // the drives are made on and not on the platform.
    bool m_ignoresCase = false;
    // The mode the model gives a file made by another program. initTestCase replaces it with what
    // the volume really stores.
    unsigned m_intruderMode = 0644;
    void tally(const QString& outcome) { ++m_outcomes[outcome]; }
    // A round writes its description as it goes. When a check returns early, the text so far still
    // tells runRounds what the round was doing.
    void batchRound(quint32 seed, QString& description);
    void dialogRound(quint32 seed, QString& description);
    void deleteRound(quint32 seed, QString& description);
    template<typename Round> void runRounds(Round round, const char* name);
};

void TestBatchProperty::initTestCase()
{
    useTheOraclesLocale();
    // On a FAT-like volume (the drives made on one, QV_TEST_DRIVE_ROOT) two spellings are one name
    // and files have no modes of their own.
    TestDrive probe;
    QVERIFY(probe.isValid());
    m_ignoresCase = probe.ignoresCase();
    QVERIFY(probe.createFile(QStringLiteral("mode"), "probe"));
    // Sets the same permissions as the file of the other program gets later, then reads back what
    // the volume made of them. Setting them outright keeps the user's default mask for new files
    // out of the result.
    QFile::setPermissions(probe.host(QStringLiteral("mode")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    m_intruderMode = DriveSnapshot::of(probe.hostRoot()).entries.at("mode").mode;
    if (m_ignoresCase)
        qInfo("the drives ignore letter case; a new file's mode is %o", m_intruderMode);
}

void TestBatchProperty::cleanup()
{
    // QtTest runs this after each test function and each data row, also after a failed one, so a
    // leftover window is charged to the test that left it.
    QVERIFY(MainWindowFixture::nothingLeftOpen());
}

template<typename Round> void TestBatchProperty::runRounds(Round round, const char* name)
{
    const Seeds range = seeds();
    // The counts must start at zero for each test, or the summary of one would include rounds of
    // another.
    m_outcomes.clear();
    for (int i = 0; i < range.count; ++i) {
        const quint32 seed = range.first + quint32(i);
        QString description;
        (this->*round)(seed, description);
        // The windows of a round may need the event loop to go away. Waiting here keeps the next
        // round from starting while an old window is still open.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
        // A failed QVERIFY only leaves the function it stands in, so the loop has to ask for
        // itself. Going on would bury the first failing seed under later ones.
        if (QTest::currentTestFailed()) {
            qWarning("%s failed at seed %u; replay with QV_PROPERTY_SEED=%u\n%s", name, seed, seed,
                     qPrintable(description));
            return;
        }
    }
    QStringList outcomes;
    for (auto it = m_outcomes.cbegin(); it != m_outcomes.cend(); ++it)
        outcomes << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    // Worth reading after a pass: it shows how often collisions, refusals and overflows really
    // came up.
    qInfo("%s: %d rounds from seed %u; %s", name, range.count, range.first, qPrintable(outcomes.join(", ")));
}

void TestBatchProperty::batchNeverOverwritesOrLoses()
{
    runRounds(&TestBatchProperty::batchRound, "batch");
}

void TestBatchProperty::renameDialogNeverOverwritesOrLoses()
{
    runRounds(&TestBatchProperty::dialogRound, "dialog");
}

void TestBatchProperty::deleteRemovesOnlyTheChosenWritableFile()
{
    runRounds(&TestBatchProperty::deleteRound, "delete");
}

// Draws the inputs, works out on the model which boxes, files and labels must result, then clicks
// Rename once and compares. The whole prediction has to come before the click, because the batch
// takes the answers to its boxes from the queue filled along the way.
void TestBatchProperty::batchRound(quint32 seed, QString& description)
{
    Dice dice(seed);
    const QString context = QStringLiteral("batch seed %1").arg(seed);

    // Inputs first, so that some names are what this very method makes of others.
    const bool caseOnly = dice.chance(0.15);
    // The rounds limited to case methods are the ones in which the "*.*" filter can come up.
    QList<MethodRow> methods;
    for (const MethodRow& row : methodRows) {
        if (row.caseOnly || !caseOnly)
            methods << row;
    }
    // A reference into the local list, which must therefore stay unchanged for the rest of the
    // round.
    const MethodRow& row = dice.pick(methods);
    const Method method = row.method;
    // The braces fix the order of the three draws from left to right. As plain function arguments
    // they could be drawn in another order by another build, and a seed would not replay the same
    // round.
    MethodInputs inputs{dice.pick(prefixes), dice.pick(replaceFrom), dice.pick(replaceTo)};
    // The model counts a name's length in UTF-8 bytes as ext4 does; FAT-like volumes count UTF-16
    // units, so the one prefix near that limit is left out there.
    if (m_ignoresCase && inputs.prefix.size() > 200)
        inputs.prefix.truncate(20);
    const Start start = dice.pick(starts);
    // The number used when making names that collide, up to two above the start. With "98" that is
    // 98, 99 or 100, which are the numbers the first three renamed files get.
    const int sampleNumber = int(start.value) + dice.below(3);
    const Layout layout = randomLayout(dice, caseOnly, [&](const QString& name) {
        return predictedName(method, name, inputs, sampleNumber, QStringLiteral(".mp3"));
    });
    // The answers are drawn in each round, even when their box will not come, so the draws that
    // follow do not depend on which boxes appear.
    const bool confirm = dice.chance(0.5);
    const bool confirmYes = dice.chance(0.85);
    const bool prefixYes = dice.chance(0.8);

    LayoutRound round;
    Form1* started = round.start(layout, seed, context);
    QVERIFY(started);
    Form1& form = *started;

    auto* option = form.findChild<QRadioButton*>(QLatin1String(row.option));
    QVERIFY2(option, row.option);
    // The click goes to the left end of the button, because a radio button wider than its text
    // does not react on its empty part.
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    QVERIFY2(option->isChecked(), qPrintable(context + QStringLiteral(": the option is not offered")));
    // The boxes are filled whatever the method is, so that text left in a box the method does not
    // use is part of the test too.
    form.Text1->setText(inputs.prefix);
    form.Text2->setText(QString::fromUtf8(start.text));
    form.Text3->setText(inputs.from);
    form.Text4->setText(inputs.to);
    form.Check2->setChecked(confirm);

    const QStringList entries = round.fixture.entries();
    QStringList chosen;
    // One round in twenty selects nothing on purpose. Otherwise each entry has a 60 percent
    // chance, which can leave a short list unselected as well.
    if (!dice.chance(0.05)) {
        for (const QString& entry : entries) {
            if (dice.chance(0.6))
                chosen << entry;
        }
    }
    QVERIFY(round.fixture.selectEntries(chosen));
    QList<bool> selected;
    for (const QString& entry : entries)
        selected << chosen.contains(entry);
    // Checked before the batch runs, so that a click that selected wrongly is not taken for a
    // batch that renamed wrongly.
    for (int i = 0; i < entries.size(); ++i)
        QVERIFY2(form.File1->isEntrySelected(i) == selected.at(i),
                 qPrintable(context + QStringLiteral(": selection not as clicked")));

    // Sometimes another program takes an entry's new name just before its rename.
    const int intrudeAt = dice.chance(0.25) ? dice.below(int(std::max<qsizetype>(entries.size(), 1))) : -1;
    // What the drive must hold at the end. A rename takes nothing away, so this list can only
    // grow, by the content another program writes.
    QList<QByteArray> contents = round.before.fileContents();

    const QString methodText = QStringLiteral("method %1").arg(int(method));
    // Set before the click, so that it is complete for a failure in any check after it.
    description = QStringLiteral("folder \"%1\" filter \"%2\" %3 prefix \"%4\" start \"%5\" from \"%6\" to \"%7\" "
                                 "confirm %8/%9 prefix answer %10\nentries %11\nselected %12")
                      .arg(layout.folder, layout.filter, methodText, readableName(inputs.prefix),
                           QString::fromUtf8(start.text), readableName(inputs.from), readableName(inputs.to))
                      .arg(int(confirm))
                      .arg(int(confirmYes))
                      .arg(int(prefixYes))
                      .arg(describeNames(entries), describeNames(chosen));

    // What must happen, step by step.
    QList<Box> boxes;
    // A batch that stops before its first entry is finished must leave the label as it was, so the
    // prediction starts from the text shown now.
    const QString labelBefore = form.Label4->text();
    QString label = labelBefore;
    // Text1 keeps what was typed, blanks included. The one exception is the answer No to the
    // prefix question, which empties it.
    QString textOneAfter = inputs.prefix;
    bool ranToEnd = false;
    bool nameOther = false;
    bool intruderMade = true; // false once another program's file could not be made
    // Called on the spot, so that return can end the prediction exactly where the batch must stop.
    // The variables outside then hold what is expected at that point.
    [&] {
        if (entries.isEmpty()) {
            tally(QStringLiteral("empty list"));
            return; // the Rename button is disabled: a click does nothing
        }
        // This comes before the confirmation: with nothing selected the batch must not ask, even
        // when Check2 is on.
        if (chosen.isEmpty()) {
            boxes.append({QStringLiteral("Please Select the files you want to rename"), MessageBox::Buttons::Ok,
                          MessageBox::Icon::Information, QStringLiteral("Kestrune")});
            round.fixture.env.messages.expect(MessageBox::Ok);
            tally(QStringLiteral("nothing selected"));
            return;
        }
        if (confirm) {
            boxes.append({QStringLiteral("Do you want to Rename these files") + cr + QStringLiteral("selected :  ") +
                              QString::number(chosen.size()) + QStringLiteral(" Files"),
                          MessageBox::Buttons::YesNo, MessageBox::Icon::Exclamation, QStringLiteral("Kestrune")});
            round.fixture.env.messages.expect(confirmYes ? MessageBox::Yes : MessageBox::No);
            if (!confirmYes) {
                tally(QStringLiteral("declined"));
                return;
            }
        }
        // A copy, because the answer No takes the prefix out of the new names, while the inputs
        // must still tell what was typed.
        MethodInputs used = inputs;
        // A prefix of blanks alone brings no question. Otherwise the prompt quotes it as
        // withoutBlanks leaves it, so the blanks around " Hits_ " are not shown.
        if (row.asksForPrefix && !withoutBlanks(inputs.prefix).isEmpty()) {
            boxes.append({QStringLiteral("Do you want to add prefix [") +
                              CaseTable::shown(withoutBlanks(inputs.prefix)) + QStringLiteral("] to Selected files "),
                          MessageBox::Buttons::YesNo, MessageBox::Icon::Information, QStringLiteral("Confirm")});
            round.fixture.env.messages.expect(prefixYes ? MessageBox::Yes : MessageBox::No);
            if (!prefixYes) {
                used.prefix.clear();
                textOneAfter.clear();
            }
        }
        // The error comes after both questions and before the first file, so those boxes are
        // expected as well and nothing is renamed. Other methods do not fail on such a text, even
        // though it stands in Text2 for them too.
        if (method == Method::Increment && start.overflow) {
            boxes.append(reportBox(6));
            round.fixture.env.messages.expect(MessageBox::Ok);
            tally(QStringLiteral("overflow"));
            return;
        }
        const QString folder = folderDrivePath(layout) + QLatin1Char('\\');
        qint64 number = start.value;
        int renamed = 0;
        for (int i = 0; i < entries.size(); ++i) {
            // Worked out for each entry, selected or not, since the intruder below may need it.
            // Only a selected entry uses it for a rename.
            const QString target =
                predictedName(method, entries.at(i), used, number, incrementExtension(layout.filter, entries.at(i)));
            const QByteArray intruder = joinRelative(layout.folder, target).toUtf8();
            // The other program may act only where its file is new: the entry must be selected,
            // its new name must be one a host can carry and differ from the old one, and nothing
            // may hold it yet. On a volume that ignores case another spelling counts as taken too,
            // as writing there would change an existing file.
            if (i == intrudeAt && selected.at(i) && hostCanCarry(target) && target != entries.at(i) &&
                !round.model.state().entries.count(intruder) &&
                !(m_ignoresCase && takenInAnyCase(round.model.state(), intruder))) {
                const QByteArray content = "written by another program at entry " + QByteArray::number(i);
                // Put into the model before the rename below, so that the model sees the name as
                // taken and gives the error the batch must report. The content goes into the list
                // as well, since the batch must not destroy this file either.
                round.model.create(intruder, {DriveSnapshot::Kind::File, content, m_intruderMode});
                contents.append(content);
                description +=
                    QStringLiteral("\nanother program makes \"%1\" before entry %2").arg(readableName(target)).arg(i);
                // There is one hand-off for each entry, selected or not, so the file for index 2
                // is made at the third. The path and content are captured by value because these
                // loop variables are gone when the click runs this.
                round.fixture.env.program.afterHandOff = [&round, &intruderMade, i, intruder, content] {
                    if (round.fixture.env.program.handOffs != i + 1)
                        return;
                    intruderMade = round.fixture.env.drive.createFile(QString::fromUtf8(intruder), content);
                    QFile::setPermissions(round.fixture.env.drive.host(QString::fromUtf8(intruder)),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
                };
                tally(QStringLiteral("another program intrudes"));
            }
            if (selected.at(i)) {
                nameOther = nameOther || namesOtherFolder(target);
                // The model both carries out the rename and judges it. The first error ends the
                // batch: files renamed before it keep their new names, and the label stays at the
                // count of the last finished entry.
                if (const int error = errorNumberOf(round.model.rename(folder + entries.at(i), folder + target))) {
                    boxes.append(reportBox(error));
                    round.fixture.env.messages.expect(MessageBox::Ok);
                    tally(QStringLiteral("error %1 after %2 renamed").arg(error).arg(renamed > 0 ? "some" : "none"));
                    return;
                }
                ++renamed;
                // Counts renamed files only, so unselected entries leave no gap: from 8, with the
                // first and third entry selected, the numbers are 8 and 9.
                ++number;
            }
            // While nothing is renamed yet, methods with typedCount show "0" and the others show
            // nothing. The difference remains visible when an error follows unselected entries.
            label = row.typedCount || renamed > 0 ? QString::number(renamed) : QString();
        }
        ranToEnd = true;
        tally(QStringLiteral("done"));
        // Counts the files of batches that reached their end; those renamed before an error are
        // left out.
        m_outcomes[QStringLiteral("files renamed")] += renamed;
    }();

    QVERIFY2(form.Command1->isEnabled() == !entries.isEmpty(),
             qPrintable(context + QStringLiteral(": the Rename button does not follow the list")));
    // The whole batch runs inside this click, boxes included, so the checks below need no waiting.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    QVERIFY2(intruderMade, qPrintable(context + QStringLiteral(": another program's file could not be made")));

    const QList<Box> shown = shownBoxes(round.fixture.env.messages);
    QVERIFY2(sameBoxes(shown, boxes), qPrintable(context + QStringLiteral(": boxes\n  shown    %1\n  expected %2")
                                                               .arg(describeBoxes(shown), describeBoxes(boxes))));
    // An answer still in the queue means that a predicted box was not shown.
    QVERIFY2(round.fixture.env.messages.pending() == 0, qPrintable(context + QStringLiteral(": a box did not come")));
    QVERIFY(
        checkDrive(context, round.before, round.model, round.fixture.env.drive, layout.folder, nameOther, contents));
    // A failure recorded by a helper during the click does not leave this function by itself;
    // going on would only add messages that follow from it.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(
        form.Label4->text() == label,
        qPrintable(context + QStringLiteral(": Label4 reads \"%1\", expected \"%2\"").arg(form.Label4->text(), label)));
    // The lamp must be back after each kind of ending, also after a refusal, an error or a click
    // that did nothing.
    QVERIFY2(form.Image3->isVisible(), qPrintable(context + QStringLiteral(": the idle lamp is not back")));
    QVERIFY2(form.Text1->text() == textOneAfter, qPrintable(context + QStringLiteral(": Text1 changed")));
    // Only a batch that ran to its end reads the list again. One that stopped keeps the old
    // entries and the selection, even for files it has already renamed.
    if (ranToEnd) {
        QVERIFY(listsModel(round.fixture, round.model, layout, context + QStringLiteral(" after the batch")));
    } else {
        QVERIFY2(round.fixture.entries() == entries, qPrintable(context + QStringLiteral(": the list was re-read")));
        QVERIFY2(form.ShowSelected() == chosen.size(), qPrintable(context + QStringLiteral(": selection lost")));
    }
    form.close();
}

// Opens the dialog on one entry and tries up to three names in it. A refused name must leave
// everything as it was, so the next attempt can start from the same entry and the same open
// dialog.
void TestBatchProperty::dialogRound(quint32 seed, QString& description)
{
    Dice dice(seed);
    const QString context = QStringLiteral("dialog seed %1").arg(seed);
    // Passing true lets any filter come up, "*.*" included. Upper case as the method makes pairs
    // such as "song.mp3" and "SONG.MP3" likely.
    const Layout layout = randomLayout(dice, true, [](const QString& name) { return name.toUpper(); });

    LayoutRound round;
    Form1* started = round.start(layout, seed, context);
    QVERIFY(started);
    Form1& form = *started;
    QStringList entries = round.fixture.entries();
    if (entries.isEmpty()) {
        form.close();
        return; // the filter listed nothing; other rounds cover the dialog
    }
    const QString current = dice.pick(entries);
    QVERIFY(round.fixture.clickEntry(current));
    QTest::keyClick(form.File1, Qt::Key_Return);
    QVERIFY2(form.form2Exists() && form.form2().isVisible() && form.form2().Text1->text() == CaseTable::shown(current),
             qPrintable(context + QStringLiteral(": the dialog did not open on the current entry")));
    // A successful rename ends the dialog, so this reference may be used only while form2Exists
    // holds; the branch for success does not touch it.
    Form2& dialog = form.form2();

    const QString folder = folderDrivePath(layout) + QLatin1Char('\\');
    description = QStringLiteral("folder \"%1\" filter \"%2\" current \"%3\"\nentries %4")
                      .arg(layout.folder, layout.filter, readableName(current), describeNames(entries));
    bool nameOther = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Names of other files (listed or not, in any case, padded with blanks), of this file,
        // of other folders, and names no host takes.
        QStringList known = layout.names;
        // These exist, but not as files of a shown subfolder: "sub" is a folder in it, while the
        // other two lie elsewhere. Typed without a path, "inner.mp3" therefore names a free place
        // in the shown folder.
        known << "inner.mp3"
              << "sub"
              << "root.mp3";
        const QString other = dice.pick(known);
        // Another file's name stands twice to make a collision more likely. The two long names lie
        // on either side of the limit of 255 bytes: 256 is too long and 255 just fits.
        const QList<QString> typedNames{other,
                                        other,
                                        QStringLiteral("  ") + other + QStringLiteral(" "),
                                        other.toUpper(),
                                        other.toLower(),
                                        current,
                                        current.toUpper(),
                                        QStringLiteral("new ") + other,
                                        QStringLiteral("\t") + other,
                                        QString(),
                                        QStringLiteral("   "),
                                        QStringLiteral("."),
                                        QStringLiteral(".."),
                                        QStringLiteral("sub\\moved.mp3"),
                                        QStringLiteral("sub\\inner.mp3"),
                                        QStringLiteral("..\\up.mp3"),
                                        QStringLiteral("..\\Sibling\\a.mp3"),
                                        QStringLiteral("..\\Sibling\\new.mp3"),
                                        QStringLiteral("nowhere\\x.mp3"),
                                        QStringLiteral("\\"),
                                        QStringLiteral("/") + current,
                                        QString(256, QLatin1Char('n')),
                                        QString(255, QLatin1Char('m')),
                                        QStringLiteral("e\u0301.mp3"),
                                        QStringLiteral("\u00e9.mp3")};
        const QString typed = dice.pick(typedNames);
        description += QStringLiteral("\nattempt %1 typed \"%2\"").arg(attempt + 1).arg(readableName(typed));
        // The rename must use the name without its blanks, while the dialog must go on showing it
        // as typed; hence both forms are kept.
        const QString newName = withoutBlanks(typed);
        nameOther = nameOther || namesOtherFolder(newName);
        // Asked before the click, because the answer decides whether a box needs a reply in the
        // queue. After an error the model must be unchanged, as the next attempt goes on from it.
        const int error = errorNumberOf(round.model.rename(folder + current, folder + newName));
        tally(error ? QStringLiteral("error %1").arg(error) : QStringLiteral("renamed"));
        // A name already taken is the only error the dialog reports in a box. After the others it
        // just stays open.
        if (error == 58)
            round.fixture.env.messages.expect(MessageBox::Ok);

        dialog.Text1->setText(typed);
        QTest::mouseClick(dialog.Command2, Qt::LeftButton);

        const QList<Box> shown = shownBoxes(round.fixture.env.messages);
        const QList<Box> boxes = error == 58
                                     ? QList<Box>{{QStringLiteral("Filename already exists"), MessageBox::Buttons::Ok,
                                                   MessageBox::Icon::Information, QStringLiteral("Kestrune")}}
                                     : QList<Box>{};
        QVERIFY2(sameBoxes(shown, boxes),
                 qPrintable(context + QStringLiteral(": boxes\n  shown    %1\n  expected %2 (error %3)")
                                          .arg(describeBoxes(shown), describeBoxes(boxes))
                                          .arg(error)));
        // Removes the boxes already checked, so the next attempt is compared with its own alone.
        round.fixture.env.messages.clear();
        // The contents are those from the start of the round, because neither a rename nor a
        // refusal may add or remove one.
        QVERIFY(checkDrive(context, round.before, round.model, round.fixture.env.drive, layout.folder, nameOther,
                           round.before.fileContents()));
        if (QTest::currentTestFailed())
            return;
        // The dialog is gone and the old name no longer exists, so there is nothing left for a
        // further attempt.
        if (error == 0) {
            QVERIFY2(!form.form2Exists(), qPrintable(context + QStringLiteral(": the dialog stayed after a rename")));
            QVERIFY(listsModel(round.fixture, round.model, layout, context));
            break;
        }
        // The text must still be there exactly as typed, blanks included, so that the user can
        // correct it.
        QVERIFY2(form.form2Exists() && dialog.isVisible() && dialog.Text1->text() == typed,
                 qPrintable(context + QStringLiteral(": after error %1 the dialog is not as typed").arg(error)));
        QVERIFY2(round.fixture.entries() == entries, qPrintable(context + QStringLiteral(": the list was re-read")));
        QVERIFY2(form.File1->fileName() == current, qPrintable(context + QStringLiteral(": the current entry moved")));
    }
    form.close();
}

// Deletes up to three files in one window, some of them read-only. A late file made before each
// delete shows from the outside whether the list was read again.
void TestBatchProperty::deleteRound(quint32 seed, QString& description)
{
    Dice dice(seed);
    const QString context = QStringLiteral("delete seed %1").arg(seed);
    const Layout layout = randomLayout(dice, true, [](const QString& name) { return name.toLower(); });

    QStringList readOnly;
    // Only the layout's own names are candidates. The late files stay writable, so in a later
    // attempt they can be deleted.
    for (const QString& name : layout.names) {
        if (dice.chance(0.4))
            readOnly << name;
    }
    LayoutRound round;
    Form1* started = round.start(layout, seed, context, readOnly);
    QVERIFY(started);
    Form1& form = *started;
    description =
        QStringLiteral("folder \"%1\" filter \"%2\"\nentries %3\nread-only %4")
            .arg(layout.folder, layout.filter, describeNames(round.fixture.entries()), describeNames(readOnly));

    for (int attempt = 0; attempt < 3; ++attempt) {
        // Read again for each attempt, since a delete answered Yes changes the list. It may run
        // empty before the third attempt.
        const QStringList entries = round.fixture.entries();
        if (entries.isEmpty())
            break;
        const QString chosen = dice.pick(entries);
        const bool yes = dice.chance(0.75);
        description += QStringLiteral("\ndelete \"%1\" answered %2").arg(readableName(chosen), yes ? "Yes" : "No");
        QVERIFY(round.fixture.clickEntry(chosen));
        // The new file shows only if the list is re-read.
        QVERIFY(
            round.fixture.env.drive.createFile(joinRelative(layout.folder, QStringLiteral("late%1.mp3").arg(attempt)),
                                               QByteArray("late ") + QByteArray::number(attempt)));
        // The drive was checked against the model after the last delete: start afresh from it.
        const DriveSnapshot beforeThis = round.fixture.snapshot();
        round.model = DriveModel(beforeThis);
        // The answer has to be waiting before the action starts, as the question comes up inside
        // trigger.
        round.fixture.env.messages.expect(yes ? MessageBox::Yes : MessageBox::No);
        if (yes) {
            // At a drive's root the folder is cut to the drive: "C:" and a single separator.
            const QString base = layout.folder.isEmpty() ? QStringLiteral("C:") : folderDrivePath(layout);
            // The model refuses a read-only file and stays as it is, so the checks below then
            // demand that the file is still there.
            const int error = errorNumberOf(round.model.remove(base + QLatin1Char('\\') + chosen));
            tally(error ? QStringLiteral("refused %1").arg(error) : QStringLiteral("removed"));
        } else {
            tally(QStringLiteral("declined"));
        }
        form.Delete->trigger();

        const QList<Box> shown = shownBoxes(round.fixture.env.messages);
        // The question is the only box in each case: a refused delete ends without a message of
        // its own.
        const QList<Box> boxes{{QStringLiteral("Do you really want to delete the file "), MessageBox::Buttons::YesNo,
                                MessageBox::Icon::Information, QStringLiteral("Delete")}};
        QVERIFY2(sameBoxes(shown, boxes), qPrintable(context + QStringLiteral(": boxes %1").arg(describeBoxes(shown))));
        round.fixture.env.messages.clear();
        // The contents expected come from the model after the delete, unlike in the other rounds,
        // because here one file may rightly be gone. The false keeps the check on other folders
        // active, as a chosen entry cannot name one.
        QVERIFY(checkDrive(context, beforeThis, round.model, round.fixture.env.drive, layout.folder, false,
                           round.model.state().fileContents()));
        if (QTest::currentTestFailed())
            return;
        // After Yes the list is read again even if the file was refused, so the late file must
        // appear. After No it must still lack it.
        if (yes) {
            QVERIFY(listsModel(round.fixture, round.model, layout, context));
        } else {
            QVERIFY2(round.fixture.entries() == entries,
                     qPrintable(context + QStringLiteral(": the list was re-read")));
        }
    }
    form.close();
}

void TestBatchProperty::everyMethodOverLettersOfEveryKind_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("start"); // Text2
    QTest::addColumn<qint64>("first");  // the number it gives
    for (const MethodRow& row : methodRows) {
        // Each method runs once from 1, whether or not it uses the number, so that the table
        // covers them all.
        QTest::addRow("%s", row.option) << int(row.method) << "1" << qint64(1);
        // A method that numbers its names, from where the zeros in front change.
        if (row.boxes[1]) {
            // The fourteen names run from 8 to 21 and cross from one digit to two. From 98 they
            // reach 111 and cross to three digits, and from -2 they pass through zero.
            QTest::addRow("%s from 8", row.option) << int(row.method) << "8" << qint64(8);
            QTest::addRow("%s from 98", row.option) << int(row.method) << "98" << qint64(98);
            QTest::addRow("%s from -2", row.option) << int(row.method) << "-2" << qint64(-2);
        }
    }
}

void TestBatchProperty::everyMethodOverLettersOfEveryKind()
{
    // Every method over one folder of names whose letters a rule could get wrong, each name
    // checked against the oracle: no round of the property test is needed to meet them.
    QFETCH(int, method);
    QFETCH(QString, start);
    QFETCH(qint64, first);
    // Among these are letters that grow or change when their case does, accents both composed and
    // separate, a leading blank and an extension in capitals. No two may lead to the same new
    // name, since each rename has to succeed.
    const QStringList names{
        "stra\u00dfe.mp3", "\ufb01le.mp3",   "\u0130stanbul.mp3",   "\u01c5emal.mp3",         "\u03a3\u0391\u03a3.mp3",
        "jazzy.mp3",       "cafe\u0301.mp3", "\u00d1and\u00fa.mp3", "\u00c5NGSTR\u00d6M.mp3", "a b_c.MP3",
        " lead.mp3",       "\u212a.mp3",     "my SONG.mp3",         "01-hello_world.mp3"};
    const QString filter = QStringLiteral(" *.mp3");
    // Replace takes the first character of each box alone.
    const MethodInputs inputs{QStringLiteral(" Hits_ "), QStringLiteral("_z"), QStringLiteral("-x")};
    const MethodRow& row = methodRow(Method(method));

    MainWindowFixture fixture;
    QStringList paths;
    for (const QString& name : names)
        paths << QStringLiteral("Work/") + name;
    QVERIFY(fixture.env.drive.createFiles(paths));
    const DriveSnapshot before = fixture.snapshot();
    QVERIFY(fixture.startIn(QStringLiteral("Work"), filter));
    Form1& form = fixture.form();
    const QStringList entries = fixture.entries();
    // Makes sure the filter lists each name, the one ending in ".MP3" included; a name missing
    // from the list would go untested without notice.
    QCOMPARE(sorted(entries), sorted(names));

    DriveModel model(before);
    const QString folder = TestDrive::drivePath(QStringLiteral("Work")) + QLatin1Char('\\');
    qint64 number = first;
    // Goes in the order of the list and not of the array above, because the batch hands out its
    // numbers in that order.
    for (const QString& entry : entries) {
        const QString target = predictedName(row.method, entry, inputs, number, incrementExtension(filter, entry));
        // An error here means that the table of names collides under this method, which is a fault
        // of the test data and not of the batch.
        QCOMPARE(errorNumberOf(model.rename(folder + entry, folder + target)), 0);
        ++number;
    }
    // The inputs given to runBatch have no start number, so it is typed separately before the
    // batch.
    form.Text2->setText(start);
    // The prefix holds more than blanks, so a method that asks for it shows its question. Yes
    // keeps the prefix, which the names predicted above rely on.
    if (row.asksForPrefix)
        fixture.env.messages.expect(MessageBox::Yes);
    QVERIFY(fixture.runBatch(row.method, inputs));
    QVERIFY(fixture.driveIs(model.state()));
    // Each entry was selected and renamed, so the count must equal the length of the list.
    QCOMPARE(form.Label4->text(), QString::number(entries.size()));
    form.close();
}

QTEST_MAIN(TestBatchProperty)
#include "tst_batchproperty.moc"
