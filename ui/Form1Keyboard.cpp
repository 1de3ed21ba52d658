// SPDX-License-Identifier: GPL-3.0-or-later

// The keyboard and the wheel in the main window: Tab by the layout's tab indexes with one stop per
// frame of options, the arrow keys among the options, access keys that select, and the filter
// box turned by the wheel only with the focus.
#include "Form1.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>

#include <cstdlib>

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // A wheel notch while the pointer passes over the filter box would pick another filter and
    // re-list the folder; only the focused box turns.
    if (watched == Combo1 && event->type() == QEvent::Wheel && !Combo1->hasFocus()) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::ShortcutFocusReason) {
        if (auto* option = qobject_cast<QRadioButton*>(watched); option && !option->isChecked())
            option->click();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* option = qobject_cast<QRadioButton*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Left ||
                           key->key() == Qt::Key_Right;
        if (option && arrow && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            moveAmongOptions(option, key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
// The options that share a frame form one group: one Tab stop among them.
QList<QRadioButton*> groupOf(const QWidget* option)
{
    return option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

bool canTakeFocus(const QWidget* widget, const QWidget* window)
{
    return widget->isEnabled() && widget->isVisibleTo(window) && !widget->focusProxy();
}
} // namespace

bool Form1::isTabStop(const QWidget* widget) const
{
    if (!canTakeFocus(widget, this))
        return false;
    if (!qobject_cast<const QRadioButton*>(widget))
        return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    // The group's stop is its selected option; while that one is unavailable, the first option
    // of the group in tab order that can take the focus.
    const QList<QRadioButton*> group = groupOf(widget);
    for (const QRadioButton* option : group) {
        if (option->isChecked() && canTakeFocus(option, this))
            return option == widget;
    }
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (auto* option = qobject_cast<QRadioButton*>(w); option && group.contains(option) && canTakeFocus(w, this))
            return option == widget;
    }
    return false;
}

bool Form1::focusNextPrevChild(bool next)
{
    // Tab walks the tab indexes of the layout table; the options of a frame are one stop.
    QWidget* from = QApplication::focusWidget();
    if (!from || from->window() != this)
        return QWidget::focusNextPrevChild(next);
    const QWidget* fromGroup = qobject_cast<QRadioButton*>(from) ? from->parentWidget() : nullptr;
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w == this || !isAncestorOf(w))
            continue;
        if (fromGroup && qobject_cast<QRadioButton*>(w) && w->parentWidget() == fromGroup)
            continue; // no second stop in the group just left
        if (isTabStop(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void Form1::moveAmongOptions(QRadioButton* from, QKeyEvent* key)
{
    // The options stand in two columns. Qt's own move picks by the middles of the buttons, and the
    // options differ in width and top edge: Right would step to a wider option of the same column,
    // Up from the top of the left column to the right one, which stands a pixel higher. Left and
    // Right go across to the available option of the other column nearest in height, Up and Down
    // to the next available one of their own column; at an edge nothing moves.
    const int across = key->key() == Qt::Key_Right ? 1 : key->key() == Qt::Key_Left ? -1 : 0;
    const int down = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1 : 0;
    QRadioButton* reached = nullptr;
    int nearest = 0;
    for (QRadioButton* option : groupOf(from)) {
        if (option == from || !canTakeFocus(option, this))
            continue;
        const bool onTheWay = across != 0 ? (option->x() - from->x()) * across > 0
                                          : option->x() == from->x() && (option->y() - from->y()) * down > 0;
        const int distance = std::abs(option->y() - from->y());
        if (onTheWay && (!reached || distance < nearest)) {
            reached = option;
            nearest = distance;
        }
    }
    if (!reached)
        return;
    const bool wasSelected = from->isChecked();
    reached->setFocus(across < 0 || down < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    // The option reached is selected as a click selects it, and its click's handler moves the focus
    // on into its box; one reached from an unselected option is clicked only when it is not the
    // selected one already.
    if (wasSelected || !reached->isChecked())
        reached->click();
}
