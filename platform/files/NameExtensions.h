// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

class NameList;

// Each name's extension, what follows its last dot with ASCII letters in lower case, as a small
// number: a list matches a pattern of endings such as "*.mp3" by looking the number up, a byte a
// name, rather than name by name at each keystroke.
struct NameExtensions {
    static constexpr unsigned char none = 0;    // no dot, or nothing after the last
    static constexpr unsigned char other = 255; // one the index does not hold: beyond ASCII, long, or
                                                // past its 254 kinds; the pattern itself must judge
    std::vector<unsigned char> of;              // one for each name, by the name's index
    std::vector<QByteArray> kinds;              // the extension of each number, kinds[0] empty

    // The number of an extension written as the index holds it (lower case, no dot); nothing
    // when no name has it.
    std::optional<unsigned char> find(QByteArrayView extension) const;
};

// The extensions of names [first, last) of a list.
NameExtensions extensionsOf(const NameList& names, qsizetype first, qsizetype last);
// The extensions of consecutive runs of names, as one index.
NameExtensions joined(std::vector<NameExtensions> runs);
