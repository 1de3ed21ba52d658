// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileSystem.h"

#include <vector>

// What a batch walks: the file list's entries in its order, each with its selected flag, taken
// from the list once when the batch begins. The list takes no input while a batch runs and reads
// nothing again until its end, so the copy is what the list shows for the whole batch.
struct WorkList {
    NameList names;
    std::vector<char> selected; // one flag per name

    int count() const { return int(names.size()); }
    bool isSelected(int index) const { return selected[std::size_t(index)] != 0; }
};
