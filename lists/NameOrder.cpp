// SPDX-License-Identifier: GPL-3.0-or-later

#include "NameOrder.h"

#include "NaturalOrder.h"
#include "Text.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

// The names are ordered by sort keys: byte strings that compare as the natural order compares
// the folded names, up to the tie-breakers at its end. A key holds the folded name's code units,
// ASCII in one byte and the others in three (0x80, then the unit's two bytes, so that they sort
// by value and after ASCII), and each digit run as a marker ('0', which lies between '/' and ':'
// as every run sorts), its length without leading zeros and its digits. Keys are read sixteen
// bytes at a time: the names are sorted by their first sixteen with a radix sort in place, which
// costs no second array; names whose sixteen bytes are the same are sorted by the next sixteen,
// and so on; names whose whole keys are the same are left to the full comparison.

namespace {

constexpr int chunkBytes = 16;
// A run this long or longer ends its key: its length no longer fits the length byte, and names
// that reach it are told apart by the full comparison.
constexpr qsizetype longRun = 255;

// Sixteen bytes of a name's key, from byte `skip` on; bytes past the key's end are zero, which
// sorts a name before every longer one that begins with it.
struct Chunk {
    quint64 high = 0;
    quint64 low = 0;
};

// `Skipping` false for the first chunk, which every name needs and most need alone.
template<bool Skipping> Chunk chunkOf(const char16_t* text, qsizetype size, qsizetype skip)
{
    // Room for what one step adds past the sixteenth byte, so that a step need not check its end.
    std::array<unsigned char, chunkBytes + 4> bytes{};
    qsizetype at = -skip; // where the next byte goes; below zero it falls before this chunk
    const auto put = [&](unsigned value) {
        if (!Skipping || at >= 0)
            bytes[std::size_t(at)] = static_cast<unsigned char>(value);
        ++at;
    };
    for (qsizetype i = 0; i < size && at < chunkBytes;) {
        const char16_t c = text[i];
        if (isAsciiDigit(c)) {
            while (i < size && text[i] == u'0')
                ++i;
            qsizetype end = i;
            while (end < size && isAsciiDigit(text[end]))
                ++end;
            put('0');
            if (end - i >= longRun) {
                put(unsigned(longRun));
                break;
            }
            put(unsigned(end - i));
            if (Skipping && at + (end - i) <= 0) { // the digits fall before this chunk
                at += end - i;
                i = end;
                continue;
            }
            for (; i < end && at < chunkBytes; ++i)
                put(text[i]);
            i = end;
            continue;
        }
        const char16_t folded = foldAscii(c);
        if (folded < 0x80) {
            put(folded);
        } else {
            put(0x80);
            put(folded >> 8);
            put(folded & 0xFF);
        }
        ++i;
    }
    return {qFromBigEndian<quint64>(bytes.data()), qFromBigEndian<quint64>(bytes.data() + 8)};
}

Chunk chunkOf(QStringView text, qsizetype chunk)
{
    return chunk == 0 ? chunkOf<false>(text.utf16(), text.size(), 0)
                      : chunkOf<true>(text.utf16(), text.size(), chunk * chunkBytes);
}

// Whether every code unit is ASCII, without a branch per unit.
bool isAscii(QStringView text)
{
    const char16_t* units = text.utf16();
    char16_t any = 0;
    for (qsizetype i = 0, size = text.size(); i < size; ++i)
        any |= units[i];
    return any < 0x80;
}

// One name while it is sorted: a chunk of its key and where the name is. Packed to twenty bytes:
// the sort moves these, and a million of them are the list's largest passing cost.
#pragma pack(push, 4)
struct Key {
    quint64 high;
    quint64 low;
    quint32 index;
};
#pragma pack(pop)
static_assert(sizeof(Key) == 20);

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
    return low != 0 ? 8 + qCountLeadingZeroBits(low) / 8 : chunkBytes;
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

// The folded copies of the names that are not ASCII only, by name index, in index order.
using Folded = std::vector<std::pair<quint32, QString>>;

class Sorter {
public:
    Sorter(const NameList& names, Folded folded)
        : m_names(names)
        , m_folded(std::move(folded))
    {
    }

    // The text the keys and the full comparison read: the folded copy, or the name itself.
    QStringView text(const Key& key) const
    {
        const auto found = std::lower_bound(m_folded.begin(), m_folded.end(), key.index,
                                            [](const auto& copy, quint32 wanted) { return copy.first < wanted; });
        return found != m_folded.end() && found->first == key.index ? QStringView(found->second) : name(key);
    }
    QStringView name(const Key& key) const { return m_names.at(qsizetype(key.index)); }

    // Sorts keys that hold chunk `chunk` of their names' keys.
    void sort(Key* first, Key* last, qsizetype chunk) const
    {
        radixSort(first, last);
        for (Key* run = first; run != last;) {
            Key* runEnd = std::find_if_not(run + 1, last, [&](const Key& key) { return sameChunk(key, *run); });
            if (runEnd - run > 1)
                sortAlike(run, runEnd, chunk);
            run = runEnd;
        }
    }

private:
    // Keys alike so far: by their next chunk while their keys go on, else by the full comparison.
    void sortAlike(Key* first, Key* last, qsizetype chunk) const
    {
        bool goOn = false;
        for (Key* key = first; key != last; ++key) {
            const Chunk next = chunkOf(text(*key), chunk + 1);
            key->high = next.high;
            key->low = next.low;
            goOn = goOn || next.high != 0 || next.low != 0;
        }
        if (goOn) {
            sort(first, last, chunk + 1);
            return;
        }
        std::sort(first, last, [this](const Key& a, const Key& b) {
            const int order = naturalCompareFoldingAscii(text(a), text(b));
            // "A.mp3" and "a.mp3" both exist on POSIX
            return order != 0 ? order < 0 : name(a) < name(b);
        });
    }

    const NameList& m_names;
    const Folded m_folded;
};

} // namespace

std::vector<quint32> naturalOrder(const NameList& names)
{
    const std::size_t size = std::size_t(names.size());
    // Names of ASCII only are folded as their keys are made; the rare others are folded once.
    Folded folded;
    const std::unique_ptr<Key[]> keys(new Key[size]); // each written once, below
    for (std::size_t i = 0; i < size; ++i) {
        QStringView text = names.at(qsizetype(i));
        if (!isAscii(text)) {
            folded.emplace_back(quint32(i), caseFolded(text.toString()));
            text = folded.back().second;
        }
        const Chunk chunk = chunkOf(text, 0);
        keys[i] = Key{chunk.high, chunk.low, quint32(i)};
    }
    const Sorter sorter(names, std::move(folded));
    sorter.sort(keys.get(), keys.get() + size, 0);

    std::vector<quint32> order;
    order.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        order.push_back(keys[i].index);
    return order;
}
