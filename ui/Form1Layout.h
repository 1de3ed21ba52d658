// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Fonts.h"
#include "QuorVaneVersion.h"

#include <span>

// The main window's controls as a table: where each stands (twips, from its container's
// top-left corner), its tab index, font, text and tooltip.
namespace Form1Layout {

inline constexpr int clientWidth = 6150;
inline constexpr int clientHeight = 7170;
inline constexpr const char* caption = "QuorVane Ver " QUORVANE_VERSION;

inline constexpr int noTab = -1;

struct Control {
    const char* name;
    const char* container; // object name of the parent; nullptr for the window itself
    int left, top, width, height;
    int tabIndex; // noTab for images
    FontRole font;
    const char* text;    // caption or initial text; nullptr for none
    const char* toolTip; // nullptr for none
};

std::span<const Control> controls();

// The pop-up menu of the file list: invisible in the window, shown at the pointer.
inline constexpr const char* menuName = "MyMenu";
inline constexpr const char* menuCaption = "MyMenu";
struct MenuItem {
    const char* name;
    const char* caption; // "-" is a separator line
};
std::span<const MenuItem> menuItems();

// The filter entries, in the order they are added at every start.
std::span<const char* const> filterEntries();

} // namespace Form1Layout
