// SPDX-License-Identifier: GPL-3.0-or-later

#include "BatchLoop.h"

#include "CountSink.h"
#include "FileSystem.h"
#include "NamingMethods.h"
#include "Program.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <thread>
#include <utility>

#include <pthread.h>

// Walks a work list by index, feeding the number of renames so far into both the naming rule and
// the count display. The batch is opened lazily, finished and then destroyed before the final
// count is painted. The method, count and program are kept by reference and must outlive the loop.
BatchLoop::BatchLoop(const NamingMethod& method, NameRule rule, WorkList work, OpenBatch openBatch, CountSink& count,
                     Program& program)
    : m_method(method)
    , m_rule(std::move(rule))
    , m_work(std::move(work))
    , m_openBatch(std::move(openBatch))
    , m_count(count)
    , m_program(program)
{
}

Result<> BatchLoop::run()
{
    const bool anySelected = std::any_of(m_work.selected.begin(), m_work.selected.end(), [](char s) { return s; });
    std::unique_ptr<RenameBatch> batch = anySelected ? m_openBatch() : nullptr;

    // The window's thread reads the count at every frame: the batch's thread only stores it, and a
    // rename of a microsecond pays nothing for the window.
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frame, &QTimer::timeout, [this] { showLatest(); });
    frame.start(frameMs);

    Result<> outcome;
    std::atomic<bool> done = false;
    QObject wake; // the batch's thread wakes the window's at its end; outlives that thread
    std::thread renames([&] {
        ::pthread_setname_np(::pthread_self(), "batch renames"); // as tools such as top and perf show it
        outcome = walk(batch.get());
        done.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(
            &wake, [] {}, Qt::QueuedConnection);
    });
    // Once the program is ending no handler of the window runs any more: the entry under way is
    // waited for without the window's events.
    while (!done.load(std::memory_order_acquire) && !m_program.isEnding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    renames.join();
    frame.stop();
    batch.reset(); // the folder is let go before anyone reads it again

    if (m_stopped.load() || m_program.isEnding())
        return {};
    showLatest();
    if (!outcome)
        return outcome;
    m_count.showNow();
    return {};
}

Result<> BatchLoop::walk(RenameBatch* batch)
{
    int renamed = 0;
    for (int i = 0; i < m_work.count(); ++i) {
        if (!m_program.handOff() || m_stop.load(std::memory_order_acquire)) {
            m_stopped.store(true);
            return {};
        }
        const QString entry = m_work.names[i];
        const QString target = m_rule(entry, renamed);
        if (m_work.isSelected(i)) {
            if (Result<> renamedThis = batch->rename(entry, target); !renamedThis)
                return renamedThis;
            ++renamed;
        }
        m_renamed.store(renamed, std::memory_order_release);
    }
    if (batch)
        return batch->finish();
    return {};
}

void BatchLoop::showLatest()
{
    const int renamed = m_renamed.load(std::memory_order_acquire);
    if (renamed < 0)
        return; // no entry done yet: the count shows what it showed before the batch
    // A method with a typed count shows "0" before its first rename, the others nothing.
    m_count.setText(m_method.typedCount || renamed > 0 ? QString::number(renamed) : QString());
}
