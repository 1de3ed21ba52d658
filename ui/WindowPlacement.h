// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Outer edges of windows, title bar and borders included, for placing the small windows
// beside the main one. A window manager tells a window its frame only once it is shown, so a
// window not shown yet is taken to have the main window's frame margins.
namespace WindowPlacement {

QMargins frameMargins(const QWidget* window);

// The outer rectangle of a window, in twips from the screen's top-left corner.
QRect outerTwips(const QWidget* window, const QMargins& assumedMargins);

// Moves a window so that its outer top-left corner is at (left, top) twips.
void moveOuterTo(QWidget* window, int leftTwips, int topTwips);

// Clears a minimised state, which the window manager may have set through a minimise box the
// program never asked for, so that the next show() brings the window back to the screen.
void unminimise(QWidget* window);

// Where a window's outer top-left corner goes so that its outer rectangle, frame included, is
// centred in `available` (pixels).
QPoint centredOuterTopLeft(QSize clientSize, const QMargins& frame, const QRect& available);

} // namespace WindowPlacement
