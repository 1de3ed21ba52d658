// SPDX-License-Identifier: GPL-3.0-or-later

#include "BatchLoop.h"

#include "CountSink.h"
#include "FileSystem.h"
#include "NamingMethods.h"
#include "Program.h"

#include <utility>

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
    int renamed = 0;
    std::unique_ptr<RenameBatch> batch;
    for (int i = 0; i < m_work.count(); ++i) {
        m_program.handOff();
        if (m_program.isEnding())
            return {};
        const QString entry = m_work.names[i];
        // The rule runs for unselected entries too, but they do not advance the number: selected,
        // unselected, selected gives it 0, 1, 1.
        const QString target = m_rule(entry, renamed);
        if (m_work.isSelected(i)) {
            if (!batch)
                batch = m_openBatch();
            if (Result<> renamedThis = batch->rename(entry, target); !renamedThis)
                return renamedThis;
            ++renamed;
        }
        // A method with a typed count shows "0" before its first rename, the others nothing.
        m_count.setText(m_method.typedCount || renamed > 0 ? QString::number(renamed) : QString());
    }
    if (batch) {
        // Still null when nothing was selected, so there is nothing to finish.
        if (Result<> checked = batch->finish(); !checked)
            return checked;
        batch.reset(); // the folder is let go before anyone reads it again
    }
    m_count.showNow();
    return {};
}
