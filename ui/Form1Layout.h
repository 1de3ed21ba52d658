// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "LayoutRows.h"
#include "QuorVaneVersion.h"

#include <span>

// The main window's size, caption, controls, pop-up menu and filter entries.
namespace Form1Layout {

inline constexpr LayoutWindow window{"Form1", "QuorVane Ver " QUORVANE_VERSION, 6150, 7170};

using Control = LayoutControl;
inline constexpr int noTab = LayoutControl::noTab;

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
