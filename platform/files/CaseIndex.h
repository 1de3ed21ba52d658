// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileSystem.h"

#include <QByteArrayView>
#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

// The names of a folder by letter case folded, counted: what a rename asks whether a new name is
// taken in another case, as a drive-letter system compares names. Made from one read of the
// folder (or from names the caller vouches for) and kept current with the renames made through
// it. Each folded name is kept once, as bytes in one buffer: a plain ASCII name folded as its
// bytes stand, any other as the UTF-16 of its folded form behind a byte no ASCII name holds. A
// 64-bit hash finds it and the folded bytes decide, so that two names whose hashes meet are still
// told apart (a crafted name could otherwise make a free name look taken).
//
// Each name also counts how many of its holders the caller vouched for as regular files: a
// rename of such a name needs no look at it first.
class CaseIndex {
public:
    // A name as the index compares names, folded and hashed once: one rename looks it up, removes
    // or adds it without folding it again.
    class Key {
    public:
        // `hostBytes`, when the caller has them, are the name's bytes on the host: plain ASCII ones
        // are folded as they stand, without the name's code units.
        explicit Key(QStringView name, QByteArrayView hostBytes = {});
        // A raw entry name as a host folder holds it; invalid when the drive-letter form cannot
        // carry it (no rename gives such a name).
        static Key ofHost(const char* bytes, std::size_t length);

        bool isValid() const { return m_valid; }
        std::string_view folded() const { return m_heap.empty() ? std::string_view(m_inline, m_size) : m_heap; }
        std::size_t hash() const { return m_hash; }
        bool operator==(const Key& other) const { return m_hash == other.m_hash && folded() == other.folded(); }

    private:
        Key() = default;
        bool foldAscii(const char16_t* units, std::size_t size);
        bool foldAsciiBytes(const char* bytes, std::size_t size);
        void foldOther(QStringView name);
        void finish();

        static constexpr std::size_t inlineSize = 256;
        char m_inline[inlineSize];
        std::size_t m_size = 0;
        std::string m_heap; // a folded name that does not fit m_inline
        std::size_t m_hash = 0;
        bool m_valid = true;
    };

    void clear();
    // Room for `names` names, so that a batch that adds each file's new name to those of the folder
    // neither grows its table nor moves its names while it renames.
    void reserve(std::size_t names);

    // A raw entry name as the host folder holds it, of a type nobody vouched for.
    void addHost(const char* bytes, std::size_t length);
    void add(QStringView name, bool isFile = false);
    // Every name of a list; `areFiles` when the caller vouches that each is a regular file.
    void add(const NameList& names, bool areFiles = false);
    void add(const Key& name, bool isFile);
    // One holder of the name went; `wasFile` when it was one the index counts as a regular file.
    // A holder of an unknown type leaves the name vouched for by nobody.
    void remove(const Key& name, bool wasFile);
    void remove(QStringView name);

    // How many entries hold the name in any letter case.
    int count(const Key& name) const { return count(find(name)); }
    int count(QStringView name) const { return count(Key(name)); }

    // Where a name stands in the index, -1 where no entry ever held it: a rename finds its two
    // names once, and asks, removes and adds by their places. A place stays valid while the
    // index lives, whatever is added.
    int find(const Key& name) const;
    int count(int place) const { return place < 0 ? 0 : m_slots[std::size_t(place)].count; }
    // Whether every entry holding the name in some letter case is one vouched for as a regular file.
    bool onlyFiles(int place) const;
    void add(const Key& name, int place, bool isFile);
    void remove(int place, bool wasFile);

    // Starts reading where the name stands, ahead of a find() that will follow.
    void prefetch(const Key& name) const
    {
        if (!m_table.empty())
            __builtin_prefetch(&m_table[name.hash() & (m_table.size() - 1)]);
    }

private:
    // One cache line: a rename that finds a name reads its slot, and most names' folded bytes, in
    // one read of memory. A longer name's bytes are in m_text.
    struct alignas(64) Slot {
        std::size_t hash;
        quint32 length;
        int count;
        int files;     // holders vouched for as regular files, never more than count
        quint32 start; // in m_text, for a name longer than `near`
        char near[40]; // the folded bytes of a short name
        std::string_view folded(const std::string& text) const
        {
            return length <= sizeof near ? std::string_view(near, length)
                                         : std::string_view(text).substr(start, length);
        }
    };
    int insert(const Key& name); // a new slot, counting nobody yet
    void grow(std::size_t places);

    // Open addressing over the slots by hash. Each place keeps the high bits of its slot's hash
    // beside the slot's number, so that a look-up passes other names without reading their slots.
    struct Place {
        qint32 slot; // -1 where free
        quint32 tag;
    };
    static quint32 tagOf(std::size_t hash) { return quint32(hash >> 32); }

    std::vector<Slot> m_slots;
    std::vector<Place> m_table;
    std::string m_text; // the folded bytes of the longer names, one after the other
};
