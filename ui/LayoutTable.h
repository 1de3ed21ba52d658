// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "LayoutRows.h"

#include <QWidget>

#include <span>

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
