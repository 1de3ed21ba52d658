// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "NameRule.h"
#include "Result.h"
#include "WorkList.h"

#include <functional>
#include <memory>

class CountSink;
class Program;
class RenameBatch;
struct NamingMethod;

// One naming method's pass over a work list. Each entry in turn: one hand-off to the window
// system, the new name by the method's rule, a rename when the entry is selected, and the count
// shown. The first failure ends the pass; renames made before it stay made.
class BatchLoop {
public:
    // The rename engine's batch in the folder the entries are in; asked for once, when the first
    // selected entry is reached.
    using OpenBatch = std::function<std::unique_ptr<RenameBatch>()>;

    BatchLoop(const NamingMethod& method, NameRule rule, WorkList work, OpenBatch openBatch, CountSink& count,
              Program& program);

    // The first failure, or success: every entry done, the final count painted; or the program
    // ended at a hand-off, and nothing more was renamed or shown.
    Result<> run();

private:
    const NamingMethod& m_method;
    NameRule m_rule;
    WorkList m_work;
    OpenBatch m_openBatch;
    CountSink& m_count;
    Program& m_program;
};
