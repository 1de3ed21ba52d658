// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowPlacement.h"

#include "Twips.h"

#include <QWidget>

namespace WindowPlacement {

QMargins frameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

namespace {
QMargins marginsOf(const QWidget* window, const QMargins& assumed)
{
    const QMargins own = frameMargins(window);
    return window->isVisible() || !own.isNull() ? own : assumed;
}
} // namespace

QRect outerTwips(const QWidget* window, const QMargins& assumedMargins)
{
    const QRect outer = window->geometry().marginsAdded(marginsOf(window, assumedMargins));
    return QRect(Twips::fromPixels(outer.left()), Twips::fromPixels(outer.top()), Twips::fromPixels(outer.width()),
                 Twips::fromPixels(outer.height()));
}

void moveOuterTo(QWidget* window, int leftTwips, int topTwips)
{
    // For a top-level window move() places the outer frame's corner.
    window->move(Twips::toPixels(leftTwips), Twips::toPixels(topTwips));
}

void unminimise(QWidget* window)
{
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

QPoint centredOuterTopLeft(QSize clientSize, const QMargins& frame, const QRect& available)
{
    QRect outer(QPoint(0, 0), clientSize.grownBy(frame));
    outer.moveCenter(available.center());
    return outer.topLeft();
}

} // namespace WindowPlacement
