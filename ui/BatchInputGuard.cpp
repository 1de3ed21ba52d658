// SPDX-License-Identifier: GPL-3.0-or-later

#include "BatchInputGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {
// Every window's guard; a screen reader's call may come for any window's widgets.
QList<const BatchInputGuard*>& guards()
{
    // Built on first use, so the list exists before the first guard adds itself.
    static QList<const BatchInputGuard*> all;
    return all;
}
} // namespace

BatchInputGuard::BatchInputGuard(QObject* parent)
    : QObject(parent)
{
    guards().append(this);
}

BatchInputGuard::~BatchInputGuard()
{
    // Pairs with the append in the constructor; without it heldByABatch() would call through a
    // dangling pointer.
    guards().removeOne(this);
}

bool BatchInputGuard::heldByABatch(const QObject* object)
{
    return std::any_of(guards().begin(), guards().end(),
                       [object](const BatchInputGuard* guard) { return guard->isHeld(object); });
}

void BatchInputGuard::hold(const QList<QWidget*>& widgets)
{
    // A second hold() before release() only extends the list, as the filter is already in place.
    if (m_held.isEmpty())
        qApp->installEventFilter(this);
    for (QWidget* widget : widgets)
        m_held.append(widget);
}

void BatchInputGuard::release()
{
    m_held.clear();
    qApp->removeEventFilter(this);
}

bool BatchInputGuard::isHeld(const QObject* object) const
{
    // An object that is not a widget casts to null, skips the loop and counts as not held.
    const auto* widget = qobject_cast<const QWidget*>(object);
    // Climbing the parents lets one held list cover its viewport and scroll bars too.
    for (; widget; widget = widget->parentWidget()) {
        for (const QPointer<QWidget>& held : m_held) {
            // A held widget that has since been destroyed reads as null here and matches nothing.
            if (held == widget)
                return true;
        }
    }
    return false;
}

bool BatchInputGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Drop:
        // True ends delivery before the widget sees the event; false lets it through.
        return isHeld(watched);
    default:
        return false;
    }
}
