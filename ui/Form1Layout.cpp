// SPDX-License-Identifier: GPL-3.0-or-later

#include "Form1Layout.h"

#include "NamingMethods.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Form1Layout {
namespace {

using F = FontRole;

// An option button's row: it shows its method's caption and tooltip.
constexpr Control option(Method method, int left, int top, int width, int height, int tabIndex)
{
    // The table is a compile-time constant, so this lookup is done by the compiler too. Caption
    // and tooltip are changed in the method's own row, not here.
    const NamingMethod& row = namingMethod(method);
    // The values follow the same column order as the rows written out below. The button's name
    // comes from the method's row, the same name the check under the table looks for.
    return {row.option, left, top, width, height, tabIndex, F::Tahoma, row.caption, row.toolTip};
}

// Positions are in twips. Those of a control inside a frame count from that frame's corner: Label1
// at 165 in Frame4 at 1035 stands 1200 from the window's left edge. Row order is not tab order:
// the indexes 0 to 27 are each used once, so the next free one is 28, and noTab marks the rows
// left out. Image1 and Image3 share one rectangle on purpose of their rows, so moving one means
// moving both to keep them aligned.
constexpr auto table = std::to_array<Control>({
    // name, left, top, width, height, tab, font, text, tooltip. Each frame's row comes first and
    // is followed by the controls inside it.
    // The navigation frame.
    {"Frame1", 1035, 120, 4995, 3855, 20, F::Default, nullptr, nullptr},
    {"Drive1", 165, 270, 1995, 315, 24, F::Tahoma, nullptr, nullptr},
    {"Dir1", 165, 645, 1995, 3015, 22, F::Tahoma, nullptr, nullptr},
    {"File1", 2250, 255, 2595, 3015, 23, F::Tahoma, nullptr, nullptr},
    {"Combo1", 3555, 3345, 1290, 360, 21, F::CourierNew, "Combo1", nullptr},
    {"Label3", 2310, 3435, 1155, 195, 25, F::Tahoma, "File Type (ext) :", nullptr},

    // Prefix and start number.
    {"Frame4", 1035, 4065, 4995, 810, 4, F::Default, nullptr, nullptr},
    {"Label1", 165, 345, 975, 195, 5, F::Tahoma, "Prefix Name :", nullptr},
    {"Text1", 1170, 270, 1305, 360, 0, F::DefaultBold, "", nullptr},
    {"Label2", 2595, 345, 1575, 195, 8, F::Tahoma, "Increment start with :", nullptr},
    {"Text2", 4215, 270, 585, 360, 7, F::DefaultBold, "1", nullptr},

    // The methods.
    {"Frame2", 1035, 4920, 4995, 1215, 9, F::Default, nullptr, nullptr},
    option(Method::Proper, 270, 225, 1965, 240, 12),
    option(Method::Lower, 270, 555, 1845, 195, 11),
    option(Method::Upper, 270, 840, 1605, 240, 13),
    option(Method::Increment, 2535, 210, 1845, 240, 14),
    option(Method::Prefix, 2535, 555, 2085, 195, 10),
    option(Method::Replace, 2535, 840, 930, 240, 26),
    {"Text3", 3480, 825, 375, 285, 16, F::Default, "", nullptr},
    {"Label5", 3945, 870, 300, 195, 27, F::Tahoma, "with", nullptr},
    {"Text4", 4350, 840, 375, 285, 15, F::Default, "", nullptr},

    // The actions.
    {"Frame3", 1035, 6195, 4995, 825, 1, F::Default, nullptr, nullptr},
    {"Check1", 210, 225, 1470, 195, 6, F::Tahoma, "Preview Images",
     " Enable this and Double Click on filename to see preview (*.jpg,*.jpeg,*.bmp,*.ico)"},
    {"Check2", 210, 480, 1710, 195, 17, F::Tahoma, "Confirm Rename", " Make Rename confirmation On/Off  "},
    {"Command1", 2340, 270, 1200, 405, 2, F::Default, "Rename", nullptr},
    {"Command3", 3630, 270, 1200, 405, 3, F::Default, "Exit", nullptr},

    // The side panel.
    {"Picture1", 90, 195, 825, 6825, 18, F::Default, nullptr, nullptr},
    {"Banner", 0, 0, 855, 7860, noTab, F::Default, nullptr, nullptr},
    {"Image2", 135, 150, 480, 480, noTab, F::Default, nullptr, nullptr},
    {"Label4", 345, 5910, 75, 195, 19, F::TahomaBold, "", nullptr},
    {"Image1", 150, 6240, 480, 480, noTab, F::Default, nullptr, nullptr},
    {"Image3", 150, 6240, 480, 480, noTab, F::Default, nullptr, nullptr},
});

// The option buttons are made from their rows here: a method without one would have no button.
static_assert(
    [] {
        for (const NamingMethod& method : namingMethods) {
            // The string_view compares the characters; comparing two plain pointers would compare
            // addresses. Only the name is matched, not the frame the row stands under.
            if (std::none_of(table.begin(), table.end(),
                             [&](const Control& row) { return std::string_view(row.name) == method.option; }))
                return false;
        }
        return true;
    }(),
    "each naming method's option button has its row in the layout");

// The caption "-" makes "Sp" the line between Rename and Delete.
constexpr auto menu =
    std::to_array<MenuItem>({{"Rename", "Rename this file"}, {"Sp", "-"}, {"Delete", "Delete this file"}});

// The leading blank is part of the entry: Form_Load looks for the remembered text by an exact
// match, so an entry changed here is no longer found for a setting stored before. applyFilter
// trims the blank before the pattern reaches the file list. The order here is not the order shown,
// since addSorted places each entry by its text: " *.avi" goes ahead of " *.mp3".
constexpr std::array filters{" *.mp3", " *.mpg", " *.avi", " *.jpg", " *.bmp", " *.gif", " *.ico", " *.dat", " *.wav",
                             " *.txt", " *.ram", " *.swf", " *.doc", " *.rtf", " *.xls", " *.ppt", " *.wma"};

} // namespace

// The span is a view of the static table, so it stays valid for the whole run and the caller frees
// nothing.
std::span<const Control> controls()
{
    return table;
}

std::span<const char* const> filterEntries()
{
    return filters;
}

std::span<const MenuItem> menuItems()
{
    return menu;
}

} // namespace Form1Layout
