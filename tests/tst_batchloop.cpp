// SPDX-License-Identifier: GPL-3.0-or-later

// One method's batch loop on its own: the order of its steps for every entry, told as one timeline
// of what the batch's thread asked of the program, the name rule and the rename engine's batch;
// the count as the window's thread showed it; and the window's thread at work while a rename hangs.
#include "BatchLoop.h"
#include "CountSink.h"
#include "FileSystem.h"
#include "NamingMethods.h"
#include "Program.h"
#include "ResultText.h"

#include <QTimer>
#include <QtTest>

#include <condition_variable>
#include <mutex>

namespace {

// Everything the batch's thread does, in the order it does it.
using Timeline = QStringList;

// Ends the program, or closes the window, while the batch's thread is at its nth hand-off; the
// window's thread does it, as it handles Exit.
class RecordingProgram final : public Program {
public:
    RecordingProgram(Timeline& timeline, int endAt, std::function<void()> ending)
        : m_timeline(timeline)
        , m_endAt(endAt)
        , m_ending(std::move(ending))
    {
    }
    bool handOff() override
    {
        m_timeline << QStringLiteral("hand-off");
        if (++m_handOffs == m_endAt)
            QMetaObject::invokeMethod(qApp, m_ending, Qt::BlockingQueuedConnection);
        return Program::handOff();
    }

private:
    Timeline& m_timeline;
    int m_endAt;
    std::function<void()> m_ending;
    int m_handOffs = 0;
};

// A rename that does not return until released: a share that stopped answering.
class Gate {
public:
    void close() { m_open = false; }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        m_waiting = false;
    }
    bool isHolding()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    bool m_waiting = false;
};

class RecordingBatch final : public RenameBatch {
public:
    RecordingBatch(Timeline& timeline, int failingRename, int finishError, int hangingRename, Gate& gate)
        : m_timeline(timeline)
        , m_failingRename(failingRename)
        , m_finishError(finishError)
        , m_hangingRename(hangingRename)
        , m_gate(gate)
    {
    }
    Result<> rename(const QString& oldName, const QString& newName) override
    {
        m_timeline << QStringLiteral("rename %1 %2").arg(oldName, newName);
        ++m_renames;
        if (m_renames == m_hangingRename)
            m_gate.pass();
        if (m_renames == m_failingRename)
            return FileError::of(ErrorNumber::FileAlreadyExists);
        return {};
    }
    Result<> finish() override
    {
        m_timeline << QStringLiteral("finish");
        if (m_finishError)
            return FileError::of(m_finishError);
        return {};
    }

private:
    Timeline& m_timeline;
    int m_failingRename;
    int m_finishError;
    int m_hangingRename;
    Gate& m_gate;
    int m_renames = 0;
};

// The count as the window's thread was given it, each text once.
class RecordingCount final : public CountSink {
public:
    void setText(const QString& text) override
    {
        if (texts.isEmpty() || texts.last() != text)
            texts << text;
    }
    void showNow() override { texts << QStringLiteral("shown"); }
    QStringList texts;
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

// The rule names an entry by itself and the count of entries renamed before it: "b" after one
// rename becomes "b1".
NameRule recordingRule(Timeline& timeline)
{
    return [&timeline](const QString& entry, int renamed) {
        timeline << QStringLiteral("name %1 %2").arg(entry).arg(renamed);
        return entry + QString::number(renamed);
    };
}

} // namespace

class TestBatchLoop : public QObject {
    Q_OBJECT
private slots:
    void stepsOfEveryEntry_data();
    void stepsOfEveryEntry();
    void countShownWhileARenameHangs_data();
    void countShownWhileARenameHangs();
};

void TestBatchLoop::stepsOfEveryEntry_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("failingRename"); // the nth rename fails with 58; 0 for none
    QTest::addColumn<int>("endAtHandOff");  // the window ends it during the nth hand-off; 0 for never
    QTest::addColumn<bool>("byClose");      // ended by a close of the window rather than the program's end
    QTest::addColumn<int>("finishError");
    QTest::addColumn<int>("error");
    QTest::addColumn<Timeline>("timeline");
    QTest::addColumn<QString>("finalCount"); // the last count the window was given, "shown" when painted at once

    const int upper = int(Method::Upper);     // a typed count: "0" before the first rename
    const int replace = int(Method::Replace); // an untyped count: nothing before the first rename
    const QStringList abc{"a", "b", "c"};
    QTest::newRow("every entry selected")
        << upper << abc << QList<int>{0, 1, 2} << 0 << 0 << false << 0 << 0
        << Timeline{"open",        "hand-off", "name a 0", "rename a a0", "hand-off", "name b 1",
                    "rename b b1", "hand-off", "name c 2", "rename c c2", "finish"}
        << "3";
    QTest::newRow("entries not selected are named, never renamed")
        << upper << abc << QList<int>{1} << 0 << 0 << false << 0 << 0
        << Timeline{"open",        "hand-off", "name a 0", "hand-off", "name b 0",
                    "rename b b0", "hand-off", "name c 1", "finish"}
        << "1";
    QTest::newRow("an untyped count shows nothing before the first rename")
        << replace << abc << QList<int>{2} << 0 << 0 << false << 0 << 0
        << Timeline{"open",     "hand-off", "name a 0",    "hand-off", "name b 0",
                    "hand-off", "name c 0", "rename c c0", "finish"}
        << "1";
    QTest::newRow("nothing selected opens no batch")
        << upper << QStringList{"a", "b"} << QList<int>{} << 0 << 0 << false << 0 << 0
        << Timeline{"hand-off", "name a 0", "hand-off", "name b 0"} << "0";
    QTest::newRow("nothing selected, untyped count")
        << replace << QStringList{"a", "b"} << QList<int>{} << 0 << 0 << false << 0 << 0
        << Timeline{"hand-off", "name a 0", "hand-off", "name b 0"} << "";
    QTest::newRow("no entries") << upper << QStringList{} << QList<int>{} << 0 << 0 << false << 0 << 0 << Timeline{}
                                << QString();
    QTest::newRow("the first failure ends the pass where it happened")
        << upper << abc << QList<int>{0, 1, 2} << 2 << 0 << false << 0 << 58
        << Timeline{"open", "hand-off", "name a 0", "rename a a0", "hand-off", "name b 1", "rename b b1"} << "1";
    QTest::newRow("the program ends at a hand-off")
        << upper << abc << QList<int>{0, 1, 2} << 0 << 2 << false << 0 << 0
        << Timeline{"open", "hand-off", "name a 0", "rename a a0", "hand-off"} << QString();
    QTest::newRow("the program ends at the last hand-off")
        << upper << abc << QList<int>{0, 1, 2} << 0 << 3 << false << 0 << 0
        << Timeline{"open", "hand-off", "name a 0", "rename a a0", "hand-off", "name b 1", "rename b b1", "hand-off"}
        << QString();
    QTest::newRow("the window closes at the first hand-off")
        << upper << abc << QList<int>{0, 1, 2} << 0 << 1 << true << 0 << 0 << Timeline{"open", "hand-off"} << QString();
    QTest::newRow("the check at the end fails")
        << replace << QStringList{"a"} << QList<int>{0} << 0 << 0 << false << 75 << 75
        << Timeline{"open", "hand-off", "name a 0", "rename a a0", "finish"} << "1";
}

void TestBatchLoop::stepsOfEveryEntry()
{
    QFETCH(int, method);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, selected);
    QFETCH(int, failingRename);
    QFETCH(int, endAtHandOff);
    QFETCH(bool, byClose);
    QFETCH(int, finishError);
    QFETCH(int, error);
    QFETCH(Timeline, timeline);
    QFETCH(QString, finalCount);

    Timeline seen;
    Gate gate;
    RecordingCount count;
    std::unique_ptr<BatchLoop> loop;
    RecordingProgram program(seen, endAtHandOff, [&] {
        if (byClose)
            loop->stop();
        else
            program.end();
    });
    const BatchLoop::OpenBatch open = [&] {
        seen << QStringLiteral("open");
        return std::make_unique<RecordingBatch>(seen, failingRename, finishError, 0, gate);
    };
    loop = std::make_unique<BatchLoop>(namingMethod(Method(method)), recordingRule(seen), workList(entries, selected),
                                       open, count, program);

    QCOMPARE(errorNumberOf(loop->run()), error);
    QCOMPARE(seen, timeline);
    QCOMPARE(program.isEnding(), endAtHandOff > 0 && !byClose);
    // The count the window showed last: painted at once after a pass done, left as it was after
    // a failure, and nothing more once the pass was stopped.
    if (endAtHandOff > 0) {
        QVERIFY2(count.texts.isEmpty() || !count.texts.contains(QStringLiteral("shown")),
                 qPrintable(count.texts.join(QLatin1Char('|'))));
    } else if (error != 0) {
        QVERIFY(!count.texts.isEmpty());
        QCOMPARE(count.texts.last(), finalCount);
    } else {
        QCOMPARE(count.texts.last(), QStringLiteral("shown"));
        if (!entries.isEmpty())
            QCOMPARE(count.texts.at(count.texts.size() - 2), finalCount);
    }
}

void TestBatchLoop::countShownWhileARenameHangs_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("unselectedBefore"); // entries not selected before the selected ones
    QTest::addColumn<int>("hangingRename");    // the rename that does not return until released
    QTest::addColumn<QString>("countMeanwhile");

    const int upper = int(Method::Upper);
    const int replace = int(Method::Replace);
    // Files a to e, only d and e selected, the rename of d hanging.
    QTest::newRow("typed count, before the first rename ends") << upper << 3 << 1 << "0";
    QTest::newRow("untyped count, before the first rename ends") << replace << 3 << 1 << "";
    QTest::newRow("after one rename") << upper << 3 << 2 << "1";
    QTest::newRow("600 entries not selected, then a hanging one") << upper << 600 << 1 << "0";
}

void TestBatchLoop::countShownWhileARenameHangs()
{
    QFETCH(int, method);
    QFETCH(int, unselectedBefore);
    QFETCH(int, hangingRename);
    QFETCH(QString, countMeanwhile);

    QStringList names;
    QList<int> selected;
    for (int i = 0; i < unselectedBefore + 2; ++i) {
        names << QStringLiteral("f%1").arg(i);
        if (i >= unselectedBefore)
            selected << i;
    }
    Timeline seen;
    Gate gate;
    gate.close();
    RecordingCount count;
    count.texts << QStringLiteral("before"); // what an earlier batch left in the count
    Program program;
    const BatchLoop::OpenBatch open = [&] { return std::make_unique<RecordingBatch>(seen, 0, 0, hangingRename, gate); };
    BatchLoop loop(
        namingMethod(Method(method)), [](const QString& entry, int) { return entry; }, workList(names, selected), open,
        count, program);

    // While the rename hangs, the window's thread goes on: its events are delivered, and the count
    // of the entries done is shown.
    QStringList meanwhile;
    bool delivered = false;
    QTimer::singleShot(0, [&] {
        const auto release = qScopeGuard([&] { gate.open(); }); // a failed check must not hang the test
        if (!QTest::qWaitFor([&] { return gate.isHolding(); }, 10000))
            return;
        QTimer::singleShot(0, [&] { delivered = true; });
        if (QTest::qWaitFor([&] { return delivered && count.texts.last() == countMeanwhile; }, 10000))
            meanwhile = count.texts;
    });
    QVERIFY(loop.run());

    QVERIFY(delivered);
    QVERIFY2(!meanwhile.isEmpty(), qPrintable(count.texts.join(QLatin1Char('|'))));
    QCOMPARE(meanwhile.last(), countMeanwhile);
    QCOMPARE(count.texts.last(), QStringLiteral("shown"));
    QCOMPARE(count.texts.at(count.texts.size() - 2), QStringLiteral("2"));
}

QTEST_MAIN(TestBatchLoop)
#include "tst_batchloop.moc"
