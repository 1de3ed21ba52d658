// SPDX-License-Identifier: GPL-3.0-or-later

#include "CaseIndex.h"

#include "HostNames.h"
#include "Text.h"

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <cstring>

namespace {
// Put before the UTF-16 of a name folded to more than ASCII: no plain ASCII name holds it, so the
// two forms never meet.
constexpr char otherMark = '\xff';

char foldedAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : char(c);
}
} // namespace

// UTF-8 spends more bytes than UTF-16 units on any character beyond ASCII (é is two bytes for one
// unit), so equal sizes mean the bytes are plain ASCII. Missing host bytes differ in size from any
// name but an empty one, and the code units are read.
CaseIndex::Key::Key(QStringView name, QByteArrayView hostBytes)
{
    const bool ascii = hostBytes.size() == name.size()
                           ? foldAsciiBytes(hostBytes.data(), std::size_t(hostBytes.size()))
                           : foldAscii(reinterpret_cast<const char16_t*>(name.utf16()), std::size_t(name.size()));
    if (!ascii)
        foldOther(name);
    finish();
}

// A backslash sends even plain ASCII bytes through decodeCarried, whose text is then folded over
// what stood inline. An invalid key leaves unhashed, so callers check isValid() before using it.
CaseIndex::Key CaseIndex::Key::ofHost(const char* bytes, std::size_t length)
{
    Key key;
    if (!key.foldAsciiBytes(bytes, length) || std::memchr(bytes, '\\', length)) {
        QString name;
        if (!decodeCarried(bytes, length, name)) {
            key.m_valid = false;
            return key;
        }
        key.foldOther(name);
    }
    key.finish();
    return key;
}

bool CaseIndex::Key::foldAsciiBytes(const char* bytes, std::size_t size)
{
    // Longer names fail here even when ASCII and end up in the UTF-16 form, by whichever
    // constructor they came, so both ways give one key.
    if (size > inlineSize)
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80)
            return false;
        m_inline[i] = foldedAscii(c);
    }
    // Set only once every byte has passed: a failed fold may leave bytes in m_inline, but no
    // length that covers them.
    m_size = size;
    return true;
}

bool CaseIndex::Key::foldAscii(const char16_t* units, std::size_t size)
{
    if (size > inlineSize)
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        if (units[i] >= 0x80)
            return false;
        m_inline[i] = foldedAscii(static_cast<unsigned char>(units[i]));
    }
    m_size = size;
    return true;
}

// For É the heap holds the mark and the two bytes of é, three in all; a heap that is not empty is
// what makes folded() read it instead of m_inline.
void CaseIndex::Key::foldOther(QStringView name)
{
    // Folding can make an ASCII name of another one (the Kelvin sign is a k): it then reads as
    // that ASCII name does.
    const QString folded = name.toString().toCaseFolded();
    if (isAsciiOnly(folded) && foldAscii(reinterpret_cast<const char16_t*>(folded.utf16()), std::size_t(folded.size())))
        return;
    m_heap.reserve(1 + std::size_t(folded.size()) * 2);
    m_heap.push_back(otherMark);
    m_heap.append(reinterpret_cast<const char*>(folded.utf16()), std::size_t(folded.size()) * 2);
    m_size = m_heap.size();
}

void CaseIndex::Key::finish()
{
    // Must come after the folding, since the hash covers the final bytes. The seed is the
    // process's own, so hashes compare only within one run.
    const std::string_view bytes = folded();
    m_hash = qHash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QHashSeed::globalSeed());
}

void CaseIndex::clear()
{
    // Places handed out by find() before this are void.
    m_slots.clear();
    m_table.clear();
    m_text.clear();
}

int CaseIndex::find(const Key& name) const
{
    // With no table the mask below would wrap round to all ones and index nothing.
    if (m_table.empty())
        return -1;
    // Table sizes are powers of two, from 64 up, so the mask stands for a remainder: hash 130 in
    // 64 places starts at 2.
    const std::size_t mask = m_table.size() - 1;
    const quint32 tag = tagOf(name.hash());
    const std::string_view folded = name.folded();
    for (std::size_t at = name.hash() & mask;; at = (at + 1) & mask) {
        const Place& place = m_table[at];
        // A free place proves the name absent, because removal never frees one in the middle of a
        // run.
        if (place.slot < 0)
            return -1;
        if (place.tag != tag)
            continue;
        const Slot& s = m_slots[std::size_t(place.slot)];
        if (s.hash == name.hash() && s.folded(m_text) == folded)
            return place.slot;
    }
}

void CaseIndex::reserve(std::size_t names)
{
    m_slots.reserve(names);
    m_text.reserve(names * 4); // the few names too long to be kept in their slots
    // For 100 names, 64 doubles to 128 and then 256, the first size to hold 200.
    std::size_t places = std::max<std::size_t>(64, m_table.size());
    while (places < names * 2)
        places *= 2;
    if (places > m_table.size())
        grow(places);
}

// Slots stay where they are and only the table is rebuilt from their stored hashes, so slot
// numbers held by callers remain right. Names are not compared, as no two slots hold the same one.
void CaseIndex::grow(std::size_t places)
{
    std::vector<Place> table(places, Place{-1, 0});
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
        std::size_t at = m_slots[slot].hash & mask;
        while (table[at].slot >= 0)
            at = (at + 1) & mask;
        table[at] = Place{qint32(slot), tagOf(m_slots[slot].hash)};
    }
    m_table = std::move(table);
}

// Call only after find() gave -1: nothing here looks for a duplicate. The 33rd name in 64 places
// makes 66 and doubles the table first.
int CaseIndex::insert(const Key& name)
{
    // At most half full, so that a look-up ends soon at a free place.
    if ((m_slots.size() + 1) * 2 > m_table.size())
        grow(std::max<std::size_t>(64, m_table.size() * 2));
    const std::string_view folded = name.folded();
    const int slot = int(m_slots.size());
    Slot& s = m_slots.emplace_back();
    s.hash = name.hash();
    s.length = quint32(folded.size());
    s.count = 0;
    s.files = 0;
    s.start = quint32(m_text.size());
    // Up to 40 bytes stay in the slot; Slot::folded() makes the same choice from the length.
    if (folded.size() <= sizeof s.near)
        std::memcpy(s.near, folded.data(), folded.size());
    else
        m_text.append(folded);
    const std::size_t mask = m_table.size() - 1;
    std::size_t at = name.hash() & mask;
    while (m_table[at].slot >= 0)
        at = (at + 1) & mask;
    m_table[at] = Place{slot, tagOf(name.hash())};
    return slot;
}

void CaseIndex::add(const Key& name, bool isFile)
{
    add(name, find(name), isFile);
}

// The place must come from find() for this same name, with no insertion of it since; the key is
// read only when the place is negative.
void CaseIndex::add(const Key& name, int place, bool isFile)
{
    if (place < 0)
        place = insert(name);
    // Taken after insert(), which may move the slots in memory.
    Slot& s = m_slots[std::size_t(place)];
    ++s.count;
    if (isFile)
        ++s.files;
}

void CaseIndex::remove(const Key& name, bool wasFile)
{
    remove(find(name), wasFile);
}

void CaseIndex::remove(int place, bool wasFile)
{
    // A name removed to zero keeps its slot: the batch that freed it may give it again.
    if (place < 0)
        return;
    Slot& s = m_slots[std::size_t(place)];
    // With count 3 and files 2, removing a file leaves 2 and 1, removing an unknown holder 2 and
    // 0. The clamps keep files between zero and count.
    s.count = std::max(0, s.count - 1);
    s.files = wasFile ? std::clamp(s.files - 1, 0, s.count) : 0;
}

void CaseIndex::add(QStringView name, bool isFile)
{
    add(Key(name), isFile);
}

void CaseIndex::add(const NameList& names, bool areFiles)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArrayView name = names.bytes(i);
        if (const Key key = Key::ofHost(name.data(), std::size_t(name.size())); key.isValid())
            add(key, areFiles);
    }
}

// The type is unknown here, so any holders left stop counting as files.
void CaseIndex::remove(QStringView name)
{
    remove(Key(name), false);
}

void CaseIndex::addHost(const char* bytes, std::size_t length)
{
    if (const Key key = Key::ofHost(bytes, length); key.isValid())
        add(key, false);
}

bool CaseIndex::onlyFiles(int place) const
{
    if (place < 0)
        return false;
    const Slot& s = m_slots[std::size_t(place)];
    // A name removed to zero has both counts equal, hence the first test.
    return s.count > 0 && s.files == s.count;
}
