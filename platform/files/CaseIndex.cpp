// SPDX-License-Identifier: GPL-3.0-or-later

#include "CaseIndex.h"

#include "HostNames.h"
#include "Text.h"

#include <algorithm>

namespace {
constexpr std::size_t stackName = 256;

std::size_t hashOf(std::u16string_view folded)
{
    return qHash(QStringView(folded.data(), qsizetype(folded.size())), 0);
}
} // namespace

void CaseIndex::clear()
{
    m_first.clear();
    m_slots.clear();
    m_text.clear();
}

std::u16string_view CaseIndex::fold(QStringView name, char16_t* buffer, std::size_t capacity, QString& heap)
{
    const std::size_t size = std::size_t(name.size());
    if (size <= capacity) {
        const char16_t* units = name.utf16();
        std::size_t i = 0;
        for (; i < size && units[i] < 0x80; ++i)
            buffer[i] = foldAscii(units[i]);
        if (i == size)
            return {buffer, size};
    }
    heap = name.toString().toCaseFolded();
    return {reinterpret_cast<const char16_t*>(heap.utf16()), std::size_t(heap.size())};
}

int CaseIndex::find(std::u16string_view folded, std::size_t hash) const
{
    const auto first = m_first.constFind(hash);
    for (int slot = first == m_first.cend() ? -1 : first.value(); slot >= 0; slot = m_slots[std::size_t(slot)].next) {
        const Slot& s = m_slots[std::size_t(slot)];
        if (std::u16string_view(m_text).substr(s.start, s.length) == folded)
            return slot;
    }
    return -1;
}

void CaseIndex::changeFolded(std::u16string_view folded, int by)
{
    // One look-up of the hash, for a name held already and for a new one alike.
    const auto first = m_first.find(hashOf(folded));
    if (first != m_first.end()) {
        for (int slot = first.value(); slot >= 0; slot = m_slots[std::size_t(slot)].next) {
            Slot& s = m_slots[std::size_t(slot)];
            if (std::u16string_view(m_text).substr(s.start, s.length) == folded) {
                // A name removed to zero keeps its slot: the batch that freed it may give it again.
                s.count = std::max(0, s.count + by);
                return;
            }
        }
    }
    if (by <= 0)
        return;
    const int slot = int(m_slots.size());
    m_slots.push_back(
        Slot{quint32(m_text.size()), quint32(folded.size()), by, first == m_first.end() ? -1 : first.value()});
    m_text.append(folded);
    if (first != m_first.end())
        first.value() = slot;
    else
        m_first.insert(hashOf(folded), slot);
}

void CaseIndex::change(QStringView name, int by)
{
    char16_t buffer[stackName];
    QString heap;
    changeFolded(fold(name, buffer, stackName, heap), by);
}

void CaseIndex::add(QStringView name)
{
    change(name, 1);
}

void CaseIndex::add(const NameList& names)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArrayView name = names.bytes(i);
        addHost(name.data(), std::size_t(name.size()));
    }
}

void CaseIndex::remove(QStringView name)
{
    change(name, -1);
}

void CaseIndex::addHost(const char* bytes, std::size_t length)
{
    char16_t buffer[stackName];
    if (length <= stackName) {
        std::size_t i = 0;
        for (; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c >= 0x80 || c == '\\')
                break;
            buffer[i] = foldAscii(char16_t(c));
        }
        if (i == length) {
            changeFolded({buffer, length}, 1);
            return;
        }
    }
    QString name;
    if (decodeCarried(bytes, length, name))
        add(name);
}

int CaseIndex::count(QStringView name) const
{
    char16_t buffer[stackName];
    QString heap;
    const std::u16string_view folded = fold(name, buffer, stackName, heap);
    const int slot = find(folded, hashOf(folded));
    return slot < 0 ? 0 : m_slots[std::size_t(slot)].count;
}

bool CaseIndex::takenBesides(QStringView name, QStringView self) const
{
    const int holders = count(name);
    if (holders == 0)
        return false;
    return holders > (!self.isEmpty() && sameFolded(name, self) ? 1 : 0);
}

bool CaseIndex::sameFolded(QStringView a, QStringView b)
{
    char16_t bufferA[stackName], bufferB[stackName];
    QString heapA, heapB;
    return fold(a, bufferA, stackName, heapA) == fold(b, bufferB, stackName, heapB);
}
