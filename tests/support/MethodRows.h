// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "NamingMethods.h"

#include <QRect>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

// The naming methods as the tests know them, one row each, written out here apart from the
// program's own method table and layout: the suites that go through every method take them from
// these rows, so that a new method is one row here (and its rule in NamingOracle.cpp).
struct MethodRow {
    Method method;
    const char* option; // its option button's object name
    const char* caption;
    const char* toolTip;
    QRect place;                 // in Frame2, pixels at 96 dpi (twips / 15, rounded), before an indicator grows it
    int tabIndex;                // of the layout
    int column;                  // in Frame2: 0 the left column, 1 the right one
    int line;                    // in its column, from 0 at the top
    std::array<bool, 4> boxes{}; // Text1 .. Text4 enabled after a click on the option
    const char* focus = "";      // the box that then has the focus; "" when the option keeps it
    bool needsExtension = false; // disabled while the filter gives no usable extension
    bool asksForPrefix = false;  // the Rename command asks whether the typed prefix is wanted
    bool typedCount = false;     // Label4 reads "0" before the first rename
    bool caseOnly = false;       // changes the letter case of a name and nothing else
};

// In the order the Rename command tests the options; the places in twips in the comments.
inline constexpr auto methodRows = std::to_array<MethodRow>({
    {.method = Method::Prefix,
     .option = "Option1",
     .caption = "&Prefix Filename Method",
     .toolTip = " Common prefix (eg : Song_File1.xxx , Song_File2.xxx) ",
     .place = QRect(169, 37, 139, 13), // 2535, 555, 2085 x 195
     .tabIndex = 10,
     .column = 1,
     .line = 1,
     .boxes = {true, false, false, false},
     .focus = "Text1",
     .needsExtension = true,
     .typedCount = true},
    {.method = Method::Increment,
     .option = "Option2",
     .caption = "&Incremental Method",
     .toolTip = " Same name with values  (eg : 001.xxx ,002.xxx) ",
     .place = QRect(169, 14, 123, 16), // 2535, 210, 1845 x 240
     .tabIndex = 14,
     .column = 1,
     .line = 0,
     .boxes = {true, true, false, false},
     .focus = "Text2",
     .needsExtension = true,
     .asksForPrefix = true},
    {.method = Method::Upper,
     .option = "Option3",
     .caption = "&Capitalize Naming",
     .toolTip = " Uppercase Letters  (eg : FILE1.XXX ,FILE2.XXX)  ",
     .place = QRect(18, 56, 107, 16), // 270, 840, 1605 x 240
     .tabIndex = 13,
     .column = 0,
     .line = 2,
     .typedCount = true,
     .caseOnly = true},
    {.method = Method::Lower,
     .option = "Option4",
     .caption = "&Small Letter Naming",
     .toolTip = " Lowercase letters  (eg : file1.xxx ,file2.xxx)  ",
     .place = QRect(18, 37, 123, 13), // 270, 555, 1845 x 195
     .tabIndex = 11,
     .column = 0,
     .line = 1,
     .typedCount = true,
     .caseOnly = true},
    {.method = Method::Proper,
     .option = "Option5",
     .caption = "&Proper Case Naming",
     .toolTip = " Propercase Letters  (eg : File1.Xxx ,File2.Xxx)  ",
     .place = QRect(18, 15, 131, 16), // 270, 225, 1965 x 240
     .tabIndex = 12,
     .column = 0,
     .line = 0,
     .typedCount = true,
     .caseOnly = true},
    {.method = Method::Replace,
     .option = "Option6",
     .caption = "&Replace",
     .toolTip = " Replace a single character in the filename with given one ",
     .place = QRect(169, 56, 62, 16), // 2535, 840, 930 x 240
     .tabIndex = 26,
     .column = 1,
     .line = 2,
     .boxes = {false, false, true, true},
     .focus = "Text3",
     .needsExtension = true},
});

// A method the program offers and these rows lack stops the build of the tests.
static_assert(methodRows.size() == namingMethods.size(), "each naming method has its row here");

inline const MethodRow& methodRow(Method method)
{
    const auto* row =
        std::find_if(methodRows.begin(), methodRows.end(), [&](const MethodRow& r) { return r.method == method; });
    if (row == methodRows.end())
        qFatal("no row for method %d in tests/support/MethodRows.h", int(method));
    return *row;
}

// The row of the option at this place of Frame2; nullptr where there is none.
inline const MethodRow* methodAt(int column, int line)
{
    const auto* row = std::find_if(methodRows.begin(), methodRows.end(),
                                   [&](const MethodRow& r) { return r.column == column && r.line == line; });
    return row == methodRows.end() ? nullptr : row;
}

// The option of this column on the line nearest to `line`, the upper one of two as near;
// nullptr for a column without options.
inline const MethodRow* nearestIn(int column, int line)
{
    const MethodRow* nearest = nullptr;
    for (const MethodRow& row : methodRows) {
        if (row.column == column &&
            (!nearest || std::abs(row.line - line) < std::abs(nearest->line - line) ||
             (std::abs(row.line - line) == std::abs(nearest->line - line) && row.line < nearest->line)))
            nearest = &row;
    }
    return nearest;
}
