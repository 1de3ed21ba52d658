// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>

// The fonts the windows name, each with the families that stand in for it where it is missing.
enum class FontRole {
    Default,     // MS Sans Serif 8.25
    DefaultBold, // MS Sans Serif 9.75 bold, the input boxes
    Tahoma,      // Tahoma 8.25
    TahomaBold,  // Tahoma 8.25 bold
    CourierNew,  // Courier New 9.75
};

QFont fontFor(FontRole role);
