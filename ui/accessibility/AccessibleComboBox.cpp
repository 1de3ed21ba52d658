// SPDX-License-Identifier: GPL-3.0-or-later

#include "AccessibleComboBox.h"

#include "BatchInputGuard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

// Presents a combo box to screen readers as a small tree: the drop-down list is child 0, and an
// editable box has its edit field as child 1. Whether the box is editable is asked anew on each
// call, so the answers follow a change of that setting. When it is not editable, the object itself
// serves as the text interface, and the inherited boundary queries read the current item through
// text and characterCount. The actions open or close the list, unless a batch holds the box.
AccessibleComboBox::AccessibleComboBox(QComboBox* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox)
{
}

QComboBox* AccessibleComboBox::combo() const
{
    return static_cast<QComboBox*>(widget());
}

// For an editable box this is what stands in the edit field, which need not match an item of the
// list.
QString AccessibleComboBox::value() const
{
    return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
}

void* AccessibleComboBox::interface_cast(QAccessible::InterfaceType type)
{
    // An editable box does not offer this text, because its edit field, child 1, has a text
    // interface of its own.
    if (type == QAccessible::TextInterface && !combo()->isEditable())
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int AccessibleComboBox::childCount() const
{
    return combo()->isEditable() ? 2 : 1;
}

QAccessibleInterface* AccessibleComboBox::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->isEditable())
        return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    return nullptr;
}

// Must mirror the order used by child: the list 0, the edit field 1, and -1 for an object that is
// neither.
int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const
{
    if (child->object() == combo()->view())
        return 0;
    if (combo()->isEditable() && child->object() == combo()->lineEdit())
        return 1;
    return -1;
}

QAccessibleInterface* AccessibleComboBox::childAt(int x, int y) const
{
    // The edit field is null when the box is not editable. A point outside the field gives no
    // child, even over the drop-down arrow.
    const QLineEdit* edit = combo()->lineEdit();
    if (edit && QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y))
        return child(1);
    return nullptr;
}

QAccessibleInterface* AccessibleComboBox::focusChild() const
{
    return combo()->isEditable() ? child(1) : nullptr;
}

QString AccessibleComboBox::text(QAccessible::Text kind) const
{
    // Without an accessible name the current value stands in, so the box is not announced
    // namelessly while it holds something.
    if (kind == QAccessible::Name)
        return combo()->accessibleName().isEmpty() ? value() : combo()->accessibleName();
    if (kind == QAccessible::Value)
        return value();
    return QAccessibleWidget::text(kind);
}

QStringList AccessibleComboBox::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

QString AccessibleComboBox::localizedActionDescription(const QString& action) const
{
    if (action == showMenuAction() || action == pressAction())
        return QComboBox::tr("Open the combo box selection popup");
    return QString();
}

void AccessibleComboBox::doAction(const QString& action)
{
    // Both action names lead to the same switch below: a second request closes the list the first
    // one opened.
    if ((action != showMenuAction() && action != pressAction()) || BatchInputGuard::heldByABatch(combo()))
        return;
    if (combo()->view()->isVisible())
        combo()->hidePopup();
    else
        combo()->showPopup();
}

QStringList AccessibleComboBox::keyBindingsForAction(const QString&) const
{
    return {};
}

void AccessibleComboBox::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
}

QString AccessibleComboBox::text(int startOffset, int endOffset) const
{
    // A reversed range gives an empty string, as a negative length would make mid return
    // everything from the start. For "Drive", the range 1 to 3 gives "ri".
    if (startOffset > endOffset)
        return QString();
    return value().mid(startOffset, endOffset - startOffset);
}

int AccessibleComboBox::characterCount() const
{
    return int(value().size());
}

QString AccessibleComboBox::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0; // one run over the whole text, as a text box's
    *endOffset = characterCount();
    return QString();
}
