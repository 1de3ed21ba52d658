// SPDX-License-Identifier: GPL-3.0-or-later

#include "AccessibleButton.h"

#include "BatchInputGuard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeySequence>
#include <QPushButton>

namespace {
// A caption without the "&" that marks its access key ("&&" is a plain "&").
QString withoutAccessMark(const QString& caption)
{
    // Copies the caption character by character. At an "&" the index steps past it and the next
    // character is taken as it stands, so "Save && &Close" gives "Save & Close".
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An "&" with nothing after it is dropped, and leaving here keeps the index from running
        // past the end.
        if (caption.at(i) == QLatin1Char('&') && ++i == caption.size())
            break;
        plain += caption.at(i);
    }
    return plain;
}
} // namespace

// Hands the button to the base class alone, leaving the role to be worked out on each query, since
// a button's menu or checkable setting can change during its life.
AccessibleButton::AccessibleButton(QAbstractButton* button)
    : QAccessibleWidget(button)
{
}

QAbstractButton* AccessibleButton::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

QAccessible::Role AccessibleButton::role() const
{
    // The menu is looked for before the checkable setting, so a checkable push button with a menu
    // still reports itself as a menu button.
    const auto* push = qobject_cast<const QPushButton*>(button());
    if (push && push->menu())
        return QAccessible::ButtonMenu;
    // What counts is behaviour, not class: a checkable push button reports a check box, or a radio
    // button if it is auto-exclusive.
    if (button()->isCheckable())
        return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    return QAccessible::Button;
}

QString AccessibleButton::text(QAccessible::Text kind) const
{
    QString text;
    // A given accessible name wins over the caption. Whatever is still empty afterwards, and every
    // other kind of text, is left to Qt's answer.
    if (kind == QAccessible::Name) {
        text = widget()->accessibleName();
        if (text.isEmpty())
            text = withoutAccessMark(button()->text());
    } else if (kind == QAccessible::Accelerator) {
        text = QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
    }
    return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
}

QAccessible::State AccessibleButton::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const QAbstractButton* b = button();
    state.checkable = b->isCheckable();
    state.checked = b->isChecked();
    // Only a check box has a third state, so the mixed flag keeps the base value for other
    // buttons.
    if (const auto* check = qobject_cast<const QCheckBox*>(b))
        state.checkStateMixed = check->checkState() == Qt::PartiallyChecked;
    state.pressed = b->isDown();
    if (const auto* push = qobject_cast<const QPushButton*>(b)) {
        state.defaultButton = push->isDefault();
        state.hasPopup = push->menu() != nullptr;
    }
    return state;
}

QStringList AccessibleButton::actionNames() const
{
    QStringList names;
    // A disabled button adds no action of its own, which matches doAction, where a request on it
    // is ignored.
    if (widget()->isEnabled()) {
        if (role() == QAccessible::ButtonMenu)
            names << showMenuAction();
        else
            names << (button()->isCheckable() ? toggleAction() : pressAction());
    }
    return names + QAccessibleWidget::actionNames();
}

void AccessibleButton::doAction(const QString& action)
{
    // The state is tested again here, as the button may have been disabled or a batch begun since
    // the actions were listed.
    if (!widget()->isEnabled() || BatchInputGuard::heldByABatch(widget()))
        return;
    auto* push = qobject_cast<QPushButton*>(button());
    if (action == showMenuAction() && push && push->menu())
        push->showMenu();
    // Toggled as a click toggles it, so that the click's handler runs as for the user's own click.
    else if (action == pressAction() || action == toggleAction())
        button()->animateClick();
    else
        QAccessibleWidget::doAction(action);
}

QStringList AccessibleButton::keyBindingsForAction(const QString& action) const
{
    const QKeySequence shortcut = button()->shortcut();
    // The shortcut belongs to the click, so asking about the menu action gives an empty list.
    if ((action == pressAction() || action == toggleAction()) && !shortcut.isEmpty())
        return {shortcut.toString(QKeySequence::NativeText)};
    return {};
}
