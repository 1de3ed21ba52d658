// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "LayoutRows.h"

#include <array>

// The Rename File dialog's size, caption and controls.
namespace Form2Layout {

inline constexpr LayoutWindow window{"Form2", "Rename File", 3315, 1230};

// The name box first in tab order, then Cancel, then Apply.
inline constexpr auto controls = std::to_array<LayoutControl>({
    // name, left, top, width, height, tab, font, text, tooltip
    {"Frame1", 75, -15, 3165, 1170, LayoutControl::noTab, std::nullopt, nullptr, nullptr},
    // Inside the frame.
    {"Text1", 120, 225, 2925, 390, 0, FontRole::TahomaBold, nullptr, nullptr},
    {"Command2", 120, 735, 990, 315, 2, std::nullopt, "Apply", nullptr},
    {"Command1", 2040, 735, 990, 315, 1, std::nullopt, "Cancel", nullptr},
});

} // namespace Form2Layout
