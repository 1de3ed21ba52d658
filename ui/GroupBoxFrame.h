// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QGroupBox;

// Qt's Fusion style draws a group box's frame from a picture in Qt's resources, read by a
// QPixmap that leaves the format to be found: that asks every installed image plugin, which
// loads them all with their libraries, a tenth of the start-up. An untitled group box given to
// install() has its frame drawn from the same picture read as the PNG it is, pixel for pixel as
// Fusion draws it; under any other style it is left to that style.
namespace GroupBoxFrame {
void install(QGroupBox* box);
}
