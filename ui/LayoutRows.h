// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Fonts.h"

#include <optional>

// One control of a window's layout table: where it stands (twips, from the top-left corner of
// its container, inside the container's border), its tab index, font, text and tooltip. Plain
// data: the tables that hold these rows know nothing of the widgets (LayoutTable.h places them).
struct LayoutControl {
    static constexpr int noTab = -1;

    const char* name;
    int left, top, width, height;
    int tabIndex;                 // noTab for a control the Tab key never stops at
    std::optional<FontRole> font; // nullopt keeps the container's font
    const char* text;             // caption, initial text or the word of a picture button; nullptr for none
    const char* toolTip;          // nullptr for none
};

// A window's own row: its object name, caption and fixed client size in twips.
struct LayoutWindow {
    const char* name;
    const char* caption;
    int clientWidth, clientHeight;
};
