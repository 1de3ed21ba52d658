// SPDX-License-Identifier: GPL-3.0-or-later

// One method's batch loop on its own: the order of its steps for every entry, told as one timeline
// of what it asked of the program, the name rule, the rename engine's batch and the count.
#include "BatchLoop.h"
#include "CountSink.h"
#include "FileSystem.h"
#include "NamingMethods.h"
#include "Program.h"
#include "ResultText.h"

#include <QtTest>

namespace {

// Everything the loop does, in the order it does it.
using Timeline = QStringList;

// Appends every hand-off to the shared timeline and, on the chosen one, ends the program from
// inside the call. The loop then returns from handOff() to a program that is already ending, which
// is the state the two "ends" rows need.
class RecordingProgram final : public Program {
public:
    RecordingProgram(Timeline& timeline, int endAtHandOff)
        : m_timeline(timeline)
        , m_endAt(endAtHandOff)
    {
    }
    void handOff() override
    {
        m_timeline << QStringLiteral("hand-off");
        // The counter goes up before the comparison, so hand-offs are numbered from 1: with
        // endAtHandOff 2 the second call ends the program, and 0 matches none of them.
        if (++m_handOffs == m_endAt)
            end(); // Exit pressed while the window system had the hand
    }

private:
    // Held by reference: the test function owns the one list, and program, batch and count write
    // to that same list. That sharing is what puts their steps in a single order, so the list must
    // outlive them.
    Timeline& m_timeline;
    int m_endAt;
    int m_handOffs = 0;
};

class RecordingBatch final : public RenameBatch {
public:
    RecordingBatch(Timeline& timeline, int failingRename, int finishError)
        : m_timeline(timeline)
        , m_failingRename(failingRename)
        , m_finishError(finishError)
    {
    }
    Result<> rename(const QString& oldName, const QString& newName) override
    {
        // Recorded before the outcome is decided, so a rename that fails still shows in the
        // timeline. The row that fails on the second rename ends with "rename b b1" for this
        // reason.
        m_timeline << QStringLiteral("rename %1 %2").arg(oldName, newName);
        if (++m_renames == m_failingRename)
            return FileError::of(ErrorNumber::FileAlreadyExists);
        return {};
    }
    Result<> finish() override
    {
        m_timeline << QStringLiteral("finish");
        // The value is both switch and error number: 0 lets the check pass, and 75 makes it fail
        // with 75.
        if (m_finishError)
            return FileError::of(m_finishError);
        return {};
    }

private:
    Timeline& m_timeline;
    int m_failingRename;
    int m_finishError;
    int m_renames = 0;
};

class RecordingCount final : public CountSink {
public:
    explicit RecordingCount(Timeline& timeline)
        : m_timeline(timeline)
    {
    }
    // An empty text is recorded as "count " with its trailing blank, so a row can tell a cleared
    // count from a count that was not set.
    void setText(const QString& text) override { m_timeline << QStringLiteral("count ") + text; }
    void showNow() override { m_timeline << QStringLiteral("shown"); }

private:
    Timeline& m_timeline;
};

// Turns the selected positions into one flag per entry: three names with {1} give 0, 1, 0. Only
// positions from 0 up to the last name are looked up, so a position beyond the list has no effect.
WorkList workList(const QStringList& names, const QList<int>& selected)
{
    WorkList work;
    for (int i = 0; i < names.size(); ++i) {
        work.names.append(QStringView(names.at(i)));
        work.selected.push_back(selected.contains(i) ? 1 : 0);
    }
    return work;
}

} // namespace

class TestBatchLoop : public QObject {
    Q_OBJECT
private slots:
    void stepsOfEveryEntry_data();
    void stepsOfEveryEntry();
};

void TestBatchLoop::stepsOfEveryEntry_data()
{
    // Each row streams its values in the order of these columns and with exactly these types, and
    // stepsOfEveryEntry() fetches them by these names. A new column therefore needs a value in
    // every row.
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("failingRename"); // the nth rename fails with 58; 0 for none
    QTest::addColumn<int>("endAtHandOff");  // the program ends during the nth hand-off; 0 for never
    QTest::addColumn<int>("finishError");
    QTest::addColumn<int>("error");
    QTest::addColumn<Timeline>("timeline");

    // The rule names an entry by itself and the count of entries renamed before it: "b" after one
    // rename becomes "b1".
    const int upper = int(Method::Upper);     // a typed count: "0" before the first rename
    const int replace = int(Method::Replace); // an untyped count: nothing before the first rename
    const QStringList abc{"a", "b", "c"};
    // The batch is opened once, after the first name is made and before the first rename. The
    // count follows each rename, and the check at the end comes before the count is shown.
    QTest::newRow("every entry selected")
        << upper << abc << QList<int>{0, 1, 2} << 0 << 0 << 0 << 0
        << Timeline{"hand-off", "name a 0", "open",     "rename a a0", "count 1", "hand-off", "name b 1", "rename b b1",
                    "count 2",  "hand-off", "name c 2", "rename c c2", "count 3", "finish",   "shown"};
    QTest::newRow("entries not selected are named and counted, never renamed")
        << upper << abc << QList<int>{1} << 0 << 0 << 0 << 0
        << Timeline{"hand-off", "name a 0", "count 0",  "hand-off", "name b 0", "open", "rename b b0",
                    "count 1",  "hand-off", "name c 1", "count 1",  "finish",   "shown"};
    QTest::newRow("an untyped count shows nothing before the first rename")
        << replace << abc << QList<int>{2} << 0 << 0 << 0 << 0
        << Timeline{"hand-off", "name a 0", "count ",      "hand-off", "name b 0", "count ", "hand-off",
                    "name c 0", "open",     "rename c c0", "count 1",  "finish",   "shown"};
    QTest::newRow("nothing selected opens no batch")
        << upper << QStringList{"a", "b"} << QList<int>{} << 0 << 0 << 0 << 0
        << Timeline{"hand-off", "name a 0", "count 0", "hand-off", "name b 0", "count 0", "shown"};
    QTest::newRow("no entries") << upper << QStringList{} << QList<int>{} << 0 << 0 << 0 << 0 << Timeline{"shown"};
    QTest::newRow("the first failure ends the pass where it happened")
        << upper << abc << QList<int>{0, 1, 2} << 2 << 0 << 0 << 58
        << Timeline{"hand-off", "name a 0", "open", "rename a a0", "count 1", "hand-off", "name b 1", "rename b b1"};
    // The second hand-off is the last step: "b" is not even named, the open batch is not finished
    // and no count is shown. The run still reports error 0.
    QTest::newRow("the program ends at a hand-off")
        << upper << abc << QList<int>{0, 1, 2} << 0 << 2 << 0 << 0
        << Timeline{"hand-off", "name a 0", "open", "rename a a0", "count 1", "hand-off"};
    QTest::newRow("the program ends at the last hand-off")
        << upper << abc << QList<int>{0, 1, 2} << 0 << 3 << 0 << 0
        << Timeline{"hand-off", "name a 0", "open",        "rename a a0", "count 1",
                    "hand-off", "name b 1", "rename b b1", "count 2",     "hand-off"};
    // The only rename has succeeded and been counted when the check fails, so "count 1" is there
    // while "shown" is missing.
    QTest::newRow("the check at the end fails")
        << replace << QStringList{"a"} << QList<int>{0} << 0 << 0 << 75 << 75
        << Timeline{"hand-off", "name a 0", "open", "rename a a0", "count 1", "finish"};
}

void TestBatchLoop::stepsOfEveryEntry()
{
    QFETCH(int, method);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, selected);
    QFETCH(int, failingRename);
    QFETCH(int, endAtHandOff);
    QFETCH(int, finishError);
    QFETCH(int, error);
    QFETCH(Timeline, timeline);

    Timeline seen;
    RecordingProgram program(seen, endAtHandOff);
    RecordingCount count(seen);
    // Logs the call and returns the entry with the count appended, so "b" after one rename gives
    // "b1". The number in a new name thus proves which count the loop passed in.
    const NameRule rule = [&seen](const QString& entry, int renamed) {
        seen << QStringLiteral("name %1 %2").arg(entry).arg(renamed);
        return entry + QString::number(renamed);
    };
    // Captures by reference, so the locals must live until run() returns. Each batch it makes
    // starts its own rename counter at 0, so failingRename counts within one batch.
    const BatchLoop::OpenBatch open = [&] {
        seen << QStringLiteral("open");
        return std::make_unique<RecordingBatch>(seen, failingRename, finishError);
    };
    BatchLoop loop(namingMethod(Method(method)), rule, workList(entries, selected), open, count, program);

    // run() has to come before the timeline is compared, since it fills the list. A wrong error
    // number leaves the function here and the timeline is then not compared.
    QCOMPARE(errorNumberOf(loop.run()), error);
    QCOMPARE(seen, timeline);
    // A row that asks for an end must also reach that hand-off. With three entries an endAtHandOff
    // of 4 would fail here, as the program would still be running.
    QCOMPARE(program.isEnding(), endAtHandOff > 0);
}

QTEST_MAIN(TestBatchLoop)
#include "tst_batchloop.moc"
