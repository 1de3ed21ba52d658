// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures at the screen's pixel density, so that they stay sharp on
// high-density screens: as the build drew them for the common densities, drawn now for others.
// Sizes are in device-independent pixels.
namespace Artwork {

// A yellow diamond behind a red horizontal bar; at 32 px the bar holds three white letters and a
// text cursor, at 16 px a white text cursor (I-beam). Holds 16, 32 and larger renderings.
// Drawn as on a screen of that pixel ratio, where text is hinted only at 1.
QIcon programIcon(qreal devicePixelRatio = 1);
// The 16 and 32 px renderings alone: what a window needs until it is first painted.
QIcon programIconToStart(qreal devicePixelRatio = 1);

// 57 x 524: on purple, "QuorVane" and the version running bottom to top in large red-and-white letters;
// a light peach band across it near the lower end.
QPixmap banner(qreal devicePixelRatio);

// 32 x 32: a grey integrated-circuit chip with legs, seen at an angle.
QPixmap chip(qreal devicePixelRatio);

// 32 x 32: a shaded ball with a black outline.
QPixmap greenLamp(qreal devicePixelRatio);
QPixmap redLamp(qreal devicePixelRatio);
// What each lamp says to a screen reader.
inline const QString greenLampMeaning = QStringLiteral("Ready");
inline const QString redLampMeaning = QStringLiteral("Busy");

// 48 x 48, transparent but for one word in bold dark red, RGB(128,0,0), across the middle rows.
QPixmap wordPicture(const QString& word, qreal devicePixelRatio);

} // namespace Artwork
