// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Fonts.h"

#include <QWidget>

#include <optional>
#include <span>

// One control of a window's layout table: where it stands (twips, from the top-left corner of
// its container, inside the container's border), its tab index, font, text and tooltip.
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

namespace LayoutTable {
// A new control, named as its row names it.
template<typename W> W* make(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The window takes its row's name, caption and size, and `icon`.
void frame(QWidget& window, const LayoutWindow& row, const QIcon& icon);
// Each row's widget, found in `window` by its object name, takes its place, font, text and tooltip.
void place(QWidget& window, std::span<const LayoutControl> rows);
// Tab walks the rows' widgets that take the focus, in the order of their tab indexes.
void orderTabs(QWidget& window, std::span<const LayoutControl> rows);
} // namespace LayoutTable
