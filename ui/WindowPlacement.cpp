// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowPlacement.h"

#include "Twips.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace WindowPlacement {

QMargins frameMargins(const QWidget* window)
{
    // Asked of the window itself, which asks the window manager: the widget's own copy of the frame
    // is brought up to date only by a move or a resize, and framing a window need not cause either.
    if (const QWindow* handle = window->windowHandle())
        return handle->frameMargins();
    return {};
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

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QMargins frame = frameMargins(window);
    const QPoint topLeft = centredOuterTopLeft(window->size(), frame, screen->availableGeometry());
    if (QWindow* handle = window->windowHandle()) {
        // The client area's place, from the frame as the window manager tells it now.
        const QPoint client = topLeft + QPoint(frame.left(), frame.top());
        if (handle->position() != client)
            handle->setPosition(client);
    } else if (topLeft != window->pos()) {
        window->move(topLeft); // a window not created yet places its frame's corner
    }
}

namespace {
// Centres its window again once the frame is known, then goes. The frame is asked for at the first
// expose: a window manager frames a window before it maps it, and the frame's size read earlier,
// while the window is being put into its frame, can be half-made. A window manager keeps either
// the frame or the client area where the program put it, as the window asked; the window counts as
// moved by someone else only when both have left their places.
class CentreOnFrame : public QObject {
public:
    CentreOnFrame(QWidget* widget, QWindow* window)
        : QObject(widget)
        , m_widget(widget)
        , m_window(window)
        , m_frameAt(window->framePosition())
        , m_clientAt(window->position())
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Expose)
            settle();
        return false;
    }

private:
    void settle()
    {
        const bool movedByOthers = m_window->framePosition() != m_frameAt && m_window->position() != m_clientAt;
        if (!movedByOthers && m_window->frameMargins().isNull())
            return; // not framed yet
        m_done = true;
        if (!movedByOthers)
            centreOnScreen(m_widget);
        deleteLater();
    }

    QWidget* m_widget;
    QWindow* m_window;
    QPoint m_frameAt;
    QPoint m_clientAt;
    bool m_done = false;
};

class FullScreenRefusal : public QObject {
public:
    explicit FullScreenRefusal(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && (m_window->windowState() & Qt::WindowFullScreen)) {
            // Not from inside the window manager's own change: after it.
            QTimer::singleShot(0, this, [this] {
                if (m_window->windowState() & Qt::WindowFullScreen)
                    m_window->setWindowState(m_window->windowState() & ~Qt::WindowFullScreen);
            });
        }
        return false;
    }

private:
    QWidget* m_window;
};
} // namespace

void showCentred(QWidget* window)
{
    centreOnScreen(window);
    window->show();
    centreOnScreen(window);
    if (QWindow* handle = window->windowHandle(); handle && handle->frameMargins().isNull())
        new CentreOnFrame(window, handle);
}

void refuseFullScreen(QWidget* window)
{
    new FullScreenRefusal(window);
}

} // namespace WindowPlacement
