// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "LayoutRows.h"

#include <array>

// The Preview window's size, caption and its one control.
namespace Form3Layout {

inline constexpr LayoutWindow window{"Form3", "Preview", 3375, 2550};

inline constexpr LayoutControl image{"Image1",     90,      90,
                                     3180,         2325,    LayoutControl::noTab,
                                     std::nullopt, nullptr, " Double Click on filename to see preview "};
inline constexpr std::array controls{image};

} // namespace Form3Layout
