// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AccessibleText.h"

#include <QAccessibleWidget>

class QComboBox;

// A combo box as Qt presents it (the drop-down list, then the edit field of an editable one, and
// the action that opens the list), but named by its accessible name where it has one: Qt's own
// says its current value as its name on Linux, so a list without a label of its own would be
// announced by whatever it holds. A list that is not editable offers its current item as a
// read-only text, which is where screen readers read the value of a combo box without an edit
// field.
class AccessibleComboBox : public QAccessibleWidget, public SegmentedText {
public:
    explicit AccessibleComboBox(QComboBox* combo);

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The edit field holds the focus of an editable combo box, which is its focus proxy.
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text kind) const override;

    QStringList actionNames() const override;
    QString localizedActionDescription(const QString& action) const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

    // The current item as read-only text, for a list that is not editable.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QComboBox* combo() const;
    QString value() const;
};
