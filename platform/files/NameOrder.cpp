// SPDX-License-Identifier: GPL-3.0-or-later

#include "NameOrder.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <future>

// The names are ordered by their keys (NaturalOrder.h), read sixteen bytes at a time: a run of
// names is sorted by the first sixteen bytes of each key with a radix sort in place, which costs
// no second array; names whose sixteen bytes are the same are sorted by the next sixteen, and so
// on; names whose whole keys are the same are left to the full comparison. A name with a quick
// key has it made again each time a part of it is asked; the others have theirs made once, when
// the run's keys are, and kept until the runs are merged.

namespace {

constexpr qsizetype chunkBytes = 16;

struct Chunk {
    quint64 high = 0;
    quint64 low = 0;
};

Chunk chunkFrom(const uchar* bytes)
{
    return {qFromBigEndian<quint64>(bytes), qFromBigEndian<quint64>(bytes + 8)};
}

// One name while it is sorted: a part of its key and where the name is. Packed to twenty bytes:
// the sort moves these, and a million of them are the list's largest passing cost.
#pragma pack(push, 4)
struct Key {
    quint64 high;
    quint64 low;
    quint32 index;
};
#pragma pack(pop)
static_assert(sizeof(Key) == 20);

// What a sorted run keeps of each key until the merge: its first twelve bytes and where the name
// is, sixteen bytes a name where the whole part would take twenty.
struct Head {
    quint64 high;
    quint32 middle; // the next four bytes: the high half of the part's low eight
    quint32 index;
};
static_assert(sizeof(Head) == 16);

bool lessByChunk(const Key& a, const Key& b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

bool sameChunk(const Key& a, const Key& b)
{
    return a.high == b.high && a.low == b.low;
}

unsigned byteOf(const Key& key, int byte)
{
    return unsigned(byte < 8 ? key.high >> (56 - 8 * byte) : key.low >> (120 - 8 * byte)) & 0xFFu;
}

// The first byte at which the keys of a range differ; chunkBytes when they are all the same.
int firstDifference(const Key* first, const Key* last)
{
    quint64 high = 0;
    quint64 low = 0;
    for (const Key* key = first + 1; key < last; ++key) {
        high |= key->high ^ first->high;
        low |= key->low ^ first->low;
    }
    if (high != 0)
        return qCountLeadingZeroBits(high) / 8;
    return low != 0 ? 8 + qCountLeadingZeroBits(low) / 8 : int(chunkBytes);
}

// Sorts the keys by their chunks, in place: it finds the first byte at which they differ, one
// pass counts that byte's values, one more moves each key into its value's bucket, and each
// bucket goes on the same way from the next byte. Small ranges are compared whole.
void radixSort(Key* first, Key* last)
{
    const std::size_t size = std::size_t(last - first);
    if (size < 256) {
        std::sort(first, last, lessByChunk);
        return;
    }
    const int byte = firstDifference(first, last);
    if (byte == chunkBytes)
        return;
    std::array<std::size_t, 256> count{};
    for (const Key* key = first; key != last; ++key)
        ++count[byteOf(*key, byte)];
    std::array<Key*, 256> next;
    std::array<Key*, 256> end;
    Key* start = first;
    for (std::size_t value = 0; value < 256; ++value) {
        next[value] = start;
        start += count[value];
        end[value] = start;
    }
    for (std::size_t value = 0; value < 256; ++value) {
        while (next[value] != end[value]) {
            Key moving = *next[value];
            for (unsigned home = byteOf(moving, byte); home != value; home = byteOf(moving, byte))
                std::swap(moving, *next[home]++);
            *next[value]++ = moving;
        }
    }
    Key* bucket = first;
    for (std::size_t value = 0; value < 256; ++value) {
        Key* const bucketEnd = bucket + count[value];
        if (count[value] > 1)
            radixSort(bucket, bucketEnd);
        bucket = bucketEnd;
    }
}

} // namespace

// Names [base, base + count) of the folder, while they are sorted and until they are merged.
struct NameSorter::Run {
    quint32 base = 0;
    quint32 count = 0;
    NameList copy;                   // the run's names, when the list goes on growing meanwhile
    const NameList* names = nullptr; // `copy`, or the folder's list
    quint32 offset = 0;              // the index in the folder of names->bytes(0)
    QByteArray wholeKeys;            // the keys of the names that have no quick key, one after the other
    std::vector<quint32> wholeEnds;  // where each name's key ends in wholeKeys; empty: every key is quick
    std::vector<Head> sorted;        // the run's names in order, once sorted
    NameExtensions extensions;       // the extensions of the run's names
};

namespace {

using Run = NameSorter::Run;

// Where the sort reads names and the parts of their keys: one run's own, or the folder's names
// and every run's kept keys.
class Source {
public:
    Source(const NaturalOrder& order, const NameList& names, quint32 offset, std::vector<const Run*> runs)
        : m_order(order)
        , m_names(names)
        , m_offset(offset)
        , m_runs(std::move(runs))
    {
    }

    QByteArrayView name(quint32 index) const { return m_names.bytes(qsizetype(index - m_offset)); }

    Chunk chunk(quint32 index, qsizetype part) const
    {
        std::array<uchar, chunkBytes> bytes{};
        const QByteArrayView text = name(index);
        const Run& run = runOf(index);
        if (!run.wholeEnds.empty() && !m_order.hasQuickKey(text)) {
            const quint32 local = index - run.base;
            const qsizetype start = local == 0 ? 0 : qsizetype(run.wholeEnds[local - 1]);
            const qsizetype from = start + part * chunkBytes;
            const qsizetype to = std::min(qsizetype(run.wholeEnds[local]), from + chunkBytes);
            if (from < to)
                std::memcpy(bytes.data(), run.wholeKeys.constData() + from, std::size_t(to - from));
        } else {
            m_order.quickKey(text, part * chunkBytes, bytes.data(), chunkBytes);
        }
        return chunkFrom(bytes.data());
    }

    int compare(quint32 a, quint32 b) const { return m_order.compareUtf8(name(a), name(b)); }

    // Whether `a` comes before `b`, from the part of their keys at `part` on.
    bool lessFrom(quint32 a, quint32 b, qsizetype part) const
    {
        for (;; ++part) {
            const Chunk ca = chunk(a, part);
            const Chunk cb = chunk(b, part);
            if (ca.high != cb.high)
                return ca.high < cb.high;
            if (ca.low != cb.low)
                return ca.low < cb.low;
            if (ca.high == 0 && ca.low == 0)
                return compare(a, b) < 0;
        }
    }

private:
    const Run& runOf(quint32 index) const
    {
        if (m_runs.size() == 1)
            return *m_runs.front();
        const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                            [](quint32 wanted, const Run* run) { return wanted < run->base; });
        return **(after - 1);
    }

    const NaturalOrder& m_order;
    const NameList& m_names;
    quint32 m_offset;
    std::vector<const Run*> m_runs;
};

class Sorter {
public:
    explicit Sorter(const Source& source)
        : m_source(source)
    {
    }

    // Sorts keys that hold part `part` of their names' keys.
    void sort(Key* first, Key* last, qsizetype part) const
    {
        radixSort(first, last);
        for (Key* alike = first; alike != last;) {
            Key* alikeEnd = std::find_if_not(alike + 1, last, [&](const Key& key) { return sameChunk(key, *alike); });
            if (alikeEnd - alike > 1) {
                // Sorting them further writes later parts over this one: put it back after, for
                // the merge of the runs, which reads the first part of every key.
                const Chunk same{alike->high, alike->low};
                sortAlike(alike, alikeEnd, part);
                for (Key* key = alike; key != alikeEnd; ++key) {
                    key->high = same.high;
                    key->low = same.low;
                }
            }
            alike = alikeEnd;
        }
    }

private:
    // Keys alike so far: by their next part while their keys go on, else by the full comparison.
    void sortAlike(Key* first, Key* last, qsizetype part) const
    {
        bool goOn = false;
        for (Key* key = first; key != last; ++key) {
            const Chunk next = m_source.chunk(key->index, part + 1);
            key->high = next.high;
            key->low = next.low;
            goOn = goOn || next.high != 0 || next.low != 0;
        }
        if (goOn) {
            sort(first, last, part + 1);
            return;
        }
        std::sort(first, last, [this](const Key& a, const Key& b) { return m_source.compare(a.index, b.index) < 0; });
    }

    const Source& m_source;
};

// Makes the run's keys, its whole keys kept, and sorts them. What is kept of the keys once the run
// is sorted is their first twelve bytes: a million whole parts would hold twenty megabytes until
// the merge, and twelve bytes tell most names apart.
void sortRun(const NaturalOrder& order, Run& run)
{
    std::vector<Key> keys(run.count);
    std::array<uchar, chunkBytes> bytes;
    bool anyWhole = false;
    for (quint32 local = 0; local < run.count; ++local) {
        const QByteArrayView name = run.names->bytes(qsizetype(run.base + local - run.offset));
        if (order.hasQuickKey(name)) {
            order.quickKey(name, 0, bytes.data(), chunkBytes);
        } else {
            if (!anyWhole)
                run.wholeEnds.assign(local, 0); // the quick keys before it take no room
            anyWhole = true;
            const qsizetype start = run.wholeKeys.size();
            order.appendKey(name, run.wholeKeys);
            bytes.fill(0);
            std::memcpy(bytes.data(), run.wholeKeys.constData() + start,
                        std::size_t(std::min(chunkBytes, run.wholeKeys.size() - start)));
        }
        if (anyWhole)
            run.wholeEnds.push_back(quint32(run.wholeKeys.size()));
        const Chunk chunk = chunkFrom(bytes.data());
        keys[local] = Key{chunk.high, chunk.low, run.base + local};
    }
    const Source source(order, *run.names, run.offset, {&run});
    Sorter(source).sort(keys.data(), keys.data() + run.count, 0);
    run.sorted.resize(run.count);
    std::transform(keys.begin(), keys.end(), run.sorted.begin(), [](const Key& key) {
        return Head{key.high, quint32(key.low >> 32), key.index};
    });
    const qsizetype first = qsizetype(run.base - run.offset);
    run.extensions = extensionsOf(*run.names, first, first + run.count);
    run.copy = {}; // the merge reads the folder's list
}

// The runs' heads in a tree of losers: each node holds the run that lost the match played there,
// so that the next head after the winner's is placed with one match a level. Heads alike in their
// twelve bytes are told apart by their key's next four, made once for each head that needs them.
class Tournament {
public:
    struct Cursor {
        const Head* next;
        const Head* end;
        quint64 low = 0;
        bool lowKnown = false;
    };

    Tournament(const Source& source, std::vector<Cursor> cursors)
        : m_source(source)
        , m_cursors(std::move(cursors))
        , m_losers(m_cursors.size())
    {
        const std::size_t runs = m_cursors.size();
        std::vector<std::size_t> winners(2 * runs);
        for (std::size_t run = 0; run < runs; ++run)
            winners[runs + run] = run;
        for (std::size_t node = runs - 1; node >= 1; --node) {
            const std::size_t left = winners[2 * node];
            const std::size_t right = winners[2 * node + 1];
            const bool leftFirst = before(left, right);
            winners[node] = leftFirst ? left : right;
            m_losers[node] = leftFirst ? right : left;
        }
        m_winner = runs == 1 ? 0 : winners[1];
    }

    bool done() const { return m_cursors[m_winner].next == m_cursors[m_winner].end; }
    quint32 next()
    {
        Cursor& won = m_cursors[m_winner];
        const quint32 index = won.next->index;
        ++won.next;
        won.lowKnown = false;
        std::size_t winner = m_winner;
        for (std::size_t node = (winner + m_cursors.size()) / 2; node >= 1; node /= 2) {
            if (before(m_losers[node], winner))
                std::swap(m_losers[node], winner);
        }
        m_winner = winner;
        return index;
    }

private:
    bool before(std::size_t a, std::size_t b)
    {
        Cursor& ca = m_cursors[a];
        Cursor& cb = m_cursors[b];
        if (ca.next == ca.end)
            return false; // a run spent loses every match
        if (cb.next == cb.end)
            return true;
        if (ca.next->high != cb.next->high)
            return ca.next->high < cb.next->high;
        if (ca.next->middle != cb.next->middle)
            return ca.next->middle < cb.next->middle;
        const quint64 lowA = lowOf(ca);
        const quint64 lowB = lowOf(cb);
        if (lowA != lowB)
            return lowA < lowB;
        return m_source.lessFrom(ca.next->index, cb.next->index, 1);
    }
    quint64 lowOf(Cursor& cursor) const
    {
        if (!cursor.lowKnown) {
            cursor.low = m_source.chunk(cursor.next->index, 0).low;
            cursor.lowKnown = true;
        }
        return cursor.low;
    }

    const Source& m_source;
    std::vector<Cursor> m_cursors;
    std::vector<std::size_t> m_losers;
    std::size_t m_winner = 0;
};

// Merges sorted runs into the order of every name, on a few threads: each takes the names
// between two splitting keys from every run.
std::vector<quint32> merge(const NaturalOrder& order, const NameList& names,
                           const std::vector<std::unique_ptr<Run>>& runs)
{
    std::vector<quint32> merged(std::size_t(names.size()));
    if (runs.size() == 1) {
        std::transform(runs.front()->sorted.begin(), runs.front()->sorted.end(), merged.begin(),
                       [](const Head& head) { return head.index; });
        return merged;
    }
    std::vector<const Run*> all;
    for (const auto& run : runs)
        all.push_back(run.get());
    const Source source(order, names, 0, all);
    const auto less = [&source](const Head& a, const Head& b) {
        if (a.high != b.high)
            return a.high < b.high;
        return a.middle != b.middle ? a.middle < b.middle : source.lessFrom(a.index, b.index, 0);
    };

    // Splitting keys at even steps through the largest run.
    const Run& largest =
        **std::max_element(all.begin(), all.end(), [](const Run* a, const Run* b) { return a->count < b->count; });
    const int parts = int(std::clamp<qsizetype>(names.size() / (NameSorter::runSize * 4), 1, 4));
    std::vector<std::vector<std::size_t>> bounds(std::size_t(parts) + 1, std::vector<std::size_t>(all.size()));
    for (std::size_t r = 0; r < all.size(); ++r)
        bounds[std::size_t(parts)][r] = all[r]->sorted.size();
    for (int part = 1; part < parts; ++part) {
        const Head& splitter = largest.sorted[largest.sorted.size() * std::size_t(part) / std::size_t(parts)];
        for (std::size_t r = 0; r < all.size(); ++r)
            bounds[std::size_t(part)][r] =
                std::size_t(std::lower_bound(all[r]->sorted.begin(), all[r]->sorted.end(), splitter, less) -
                            all[r]->sorted.begin());
    }

    const auto mergePart = [&](int part) {
        std::size_t out = 0;
        std::vector<Tournament::Cursor> cursors;
        for (std::size_t r = 0; r < all.size(); ++r) {
            out += bounds[std::size_t(part)][r];
            cursors.push_back({all[r]->sorted.data() + bounds[std::size_t(part)][r],
                               all[r]->sorted.data() + bounds[std::size_t(part) + 1][r]});
        }
        for (Tournament heads(source, std::move(cursors)); !heads.done();)
            merged[out++] = heads.next();
    };
    std::vector<std::future<void>> others;
    for (int part = 1; part < parts; ++part)
        others.push_back(std::async(std::launch::async, mergePart, part));
    mergePart(0);
    for (auto& other : others)
        other.get();
    return merged;
}

} // namespace

NameSorter::NameSorter() = default;

NameSorter::NameSorter(const NaturalOrder& order)
    : m_order(&order)
{
}

const NaturalOrder& NameSorter::order()
{
    if (!m_order)
        m_order = &NaturalOrder::user();
    return *m_order;
}

NameSorter::~NameSorter()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_queued.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void NameSorter::handOver(const NameList& names)
{
    queue(names, m_handed, names.size(), true);
}

void NameSorter::queue(const NameList& names, qsizetype first, qsizetype last, bool growing)
{
    order(); // before a thread reads it
    auto run = std::make_unique<Run>();
    run->base = quint32(first);
    run->count = quint32(last - first);
    if (growing) {
        // A copy: the list goes on growing, and its buffer may move meanwhile.
        run->copy.appendFrom(names, first, last);
        run->names = &run->copy;
        run->offset = run->base;
    } else {
        run->names = &names;
    }
    m_handed = last;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(run.get());
        ++m_pending;
    }
    m_runs.push_back(std::move(run));
    // Two threads keep up with a read of names whose keys ICU makes; for ASCII names one would.
    if (m_workers.size() < 2)
        m_workers.emplace_back([this] { work(); });
    m_queued.notify_one();
}

void NameSorter::work()
{
    for (;;) {
        Run* run = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            run = m_queue.front();
            m_queue.pop_front();
        }
        sortRun(*m_order, *run);
        {
            std::lock_guard lock(m_mutex);
            --m_pending;
        }
        m_sorted.notify_all();
    }
}

SortedNames NameSorter::finish(const NameList& names)
{
    // A large list handed over whole is sorted on the threads too, a run at a time.
    while (names.size() - m_handed > 2 * runSize)
        queue(names, m_handed, m_handed + runSize, false);
    if (m_handed < names.size()) {
        // The last names, on this thread while the others finish theirs: the list is complete.
        auto run = std::make_unique<Run>();
        run->base = quint32(m_handed);
        run->count = quint32(names.size() - m_handed);
        run->names = &names;
        m_handed = names.size();
        sortRun(order(), *run);
        m_runs.push_back(std::move(run));
    }
    {
        std::unique_lock lock(m_mutex);
        m_sorted.wait(lock, [this] { return m_pending == 0; });
    }
    if (m_runs.empty())
        return {};
    SortedNames sorted;
    sorted.order = merge(order(), names, m_runs);
    std::vector<NameExtensions> extensions;
    for (const auto& run : m_runs)
        extensions.push_back(std::move(run->extensions));
    m_runs.clear();
    m_handed = 0;
    sorted.extensions = joined(std::move(extensions));
    return sorted;
}

std::vector<quint32> naturalOrder(const NameList& names, const NaturalOrder& order)
{
    NameSorter sorter(order);
    return sorter.finish(names).order;
}
