// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileSystem.h"

#include <QHash>
#include <QStringView>

#include <string>
#include <vector>

// The names of a folder by letter case folded, counted: what a rename asks whether a new name is
// taken in another case, as a drive-letter system compares names. Made from one read of the
// folder (or from names the caller vouches for) and kept current with the renames made through
// it. Each folded name is kept once, in one buffer; a 64-bit hash finds it, and the folded text
// decides, so that two names whose hashes meet (Qt's seed-0 hash of short names can be inverted,
// and a crafted name could make a free name look taken) are still told apart. Plain ASCII names
// are folded without an allocation.
class CaseIndex {
public:
    void clear();

    // A raw entry name as the host folder holds it; one the drive-letter form cannot carry is no
    // spelling of any name a rename gives and is left out.
    void addHost(const char* bytes, std::size_t length);
    void add(QStringView name);
    void add(const NameList& names);
    void remove(QStringView name);

    // How many entries hold the name in any letter case.
    int count(QStringView name) const;
    // Whether an entry other than `self` holds `name` in any letter case; `self` is the name of
    // the entry being renamed when it lies in this folder, empty when it does not.
    bool takenBesides(QStringView name, QStringView self) const;

    // Whether two names are one name once case folded.
    static bool sameFolded(QStringView a, QStringView b);

private:
    struct Slot {
        quint32 start;
        quint32 length;
        int count;
        int next; // the next slot of the same hash, -1 for none
    };
    // The folded form of a name: in `buffer` when the name is plain ASCII, else in `heap`.
    static std::u16string_view fold(QStringView name, char16_t* buffer, std::size_t capacity, QString& heap);
    int find(std::u16string_view folded, std::size_t hash) const;
    void change(QStringView name, int by);
    void changeFolded(std::u16string_view folded, int by);

    QHash<std::size_t, int> m_first; // hash of a folded name -> its first slot
    std::vector<Slot> m_slots;
    std::u16string m_text; // every folded name, one after the other
};
