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

// Moves a window so that its outer rectangle is centred on its screen's available area.
void centreOnScreen(QWidget* window);

// Shows a window centred on its screen. The frame a window manager puts around it is known only
// once the window is mapped, and that news may come with a move event or without one (a window
// created earlier, as the parent of a box shown before it, keeps its place when it is framed): the
// window is centred once more, frame included, when it is first exposed, unless someone else has
// moved it meanwhile. The user's later moves are never undone.
void showCentred(QWidget* window);

// A window manager may put a window of fixed size into full screen whatever its hints say
// (openbox offers that for every normal window): the window goes back to its normal state.
void refuseFullScreen(QWidget* window);

} // namespace WindowPlacement
