// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileSystem.h"
#include "NaturalOrder.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The natural order of a folder's names (NaturalOrder.h), as indexes into them.
std::vector<quint32> naturalOrder(const NameList& names, const NaturalOrder& order = NaturalOrder::user());

// A folder's names in natural order, and their extensions.
struct SortedNames {
    std::vector<quint32> order;
    NameExtensions extensions;
};

// Orders a folder's names, and notes their extensions, while the folder is read: each run of
// names read is handed to a thread of its own, which makes their keys and sorts them while the
// read goes on, and finish() merges the sorted runs. A small folder is sorted at the end in one
// go, on the reader's thread.
class NameSorter {
public:
    // The user's order unless another is given, taken when the first names are sorted: a read
    // that makes it need not wait for it before its first entry.
    NameSorter();
    explicit NameSorter(const NaturalOrder& order);
    ~NameSorter();
    NameSorter(const NameSorter&) = delete;
    NameSorter& operator=(const NameSorter&) = delete;

    // Called as names are appended to `names`: hands the ones not handed yet over as a run once
    // there are enough of them. Cheap when there are not.
    void read(const NameList& names)
    {
        if (names.size() - m_handed >= runSize)
            handOver(names);
    }
    // The order and the extensions of every name of `names`, all of them read; waits for the runs.
    SortedNames finish(const NameList& names);

    // Names of one run: large enough that its thread's work outweighs the hand-over, small enough
    // that the first runs are sorted long before the read ends.
    static constexpr qsizetype runSize = 32768;

    struct Run;

private:
    void handOver(const NameList& names);
    // Hands names [first, last) to the threads: copied while the list grows, else read in place.
    void queue(const NameList& names, qsizetype first, qsizetype last, bool growing);
    void work();
    const NaturalOrder& order();

    const NaturalOrder* m_order = nullptr;
    qsizetype m_handed = 0;
    std::vector<std::unique_ptr<Run>> m_runs;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_sorted;
    std::deque<Run*> m_queue;
    int m_pending = 0;
    bool m_closing = false;
    std::vector<std::thread> m_workers;
};
