// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "QuorVaneVersion.h"

#include <QAccessible>

#include <array>

// What a screen reader calls the controls and windows. A box with a label of its own is tied to
// it (the label's buddy), and is named by the label's text without its colon unless a name is
// given; the boxes, lists and pictures without a label get the short names a user would say.
struct AccessibleName {
    const char* control;
    const char* label; // the label that stands for it, nullptr for none
    const char* name;  // nullptr: the label's text without its colon
};

// The role a window reports, by its class: a plain widget window would be a "filler" to AT-SPI,
// and a screen reader announces no window when it is activated.
struct AccessibleWindow {
    const char* className;
    QAccessible::Role role;
};

namespace AccessibleNames {

inline constexpr auto form1 = std::to_array<AccessibleName>({
    {"Drive1", nullptr, "Drive"},
    {"Dir1", nullptr, "Folders"},
    {"File1", nullptr, "Files"},
    {"Combo1", "Label3", nullptr},
    {"Text1", "Label1", nullptr},
    {"Text2", "Label2", nullptr},
    {"Text3", nullptr, "Character to replace"},
    {"Text4", nullptr, "Replace with"}, // "with" beside it is not its name
    {"Banner", nullptr, "QuorVane " QUORVANE_VERSION},
    {"Image2", nullptr, "Chip"},
});

inline constexpr auto form2 = std::to_array<AccessibleName>({
    {"Text1", nullptr, "New name"},
});

// The renamed count's name, for a count shown; a panel that shows no count has no name.
inline constexpr const char* renamedCount = "Renamed %1";

inline constexpr auto windows = std::to_array<AccessibleWindow>({
    {"Form1", QAccessible::Window},
    {"Form2", QAccessible::Dialog},
    {"Form3", QAccessible::Window},
});

} // namespace AccessibleNames
