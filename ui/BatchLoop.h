// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "NameRule.h"
#include "Result.h"
#include "WorkList.h"

#include <atomic>
#include <functional>
#include <memory>

class CountSink;
class Program;
class RenameBatch;
struct NamingMethod;

// One naming method's pass over a work list, its renames on a thread of their own. That thread
// walks the entries in order: for each, the program's hand-off (where the pass stops once the
// window closes or the program ends), the new name by the method's rule, and a rename when the
// entry is selected. The window's thread meanwhile paints the latest count at every frame and
// answers input, however long a rename takes. The first failure ends the pass; renames made
// before it stay made.
class BatchLoop {
public:
    // The rename engine's batch in the folder the entries are in; asked for on the window's thread
    // before the first entry, when any entry is selected.
    using OpenBatch = std::function<std::unique_ptr<RenameBatch>()>;

    BatchLoop(const NamingMethod& method, NameRule rule, WorkList work, OpenBatch openBatch, CountSink& count,
              Program& program);

    // On the window's thread, which goes on processing its events until the pass is over. The
    // first failure, or success: every entry done, the final count painted; or stopped between two
    // entries (stop(), the program's end), and nothing more renamed or shown.
    Result<> run();
    // While run() runs: no entry after the one under way. The window is closing.
    void stop() { m_stop.store(true, std::memory_order_release); }

    // How long the count the window shows may lag behind the renames: a frame of the screen.
    static constexpr int frameMs = 16;

private:
    // The pass itself, on the batch's thread; `batch` is null when no entry is selected.
    Result<> walk(RenameBatch* batch);
    void showLatest();

    const NamingMethod& m_method;
    NameRule m_rule;
    WorkList m_work;
    OpenBatch m_openBatch;
    CountSink& m_count;
    Program& m_program;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_renamed = -1;     // after the entry last done; -1 before the first
    std::atomic<bool> m_stopped = false; // the pass ended between two entries
};
