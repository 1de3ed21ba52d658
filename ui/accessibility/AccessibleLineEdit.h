// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AccessibleText.h"

#include <QAccessibleWidget>

class QLineEdit;

// A text box as Qt presents it (its text, cursor, selection and editing), but answering a screen
// reader's questions by word, sentence and line itself (see SegmentedText), and controlling nothing:
// Qt would name every receiver of its text changes, the window among them, as controlled by it.
class AccessibleLineEdit : public QAccessibleWidget, public SegmentedText, public QAccessibleEditableTextInterface {
public:
    explicit AccessibleLineEdit(QLineEdit* edit);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* lineEdit() const;
    // The text as the box lets it be read: none of a password's.
    QString readable() const;
    // A screen reader's edit: the box's whole new text, held back while a batch runs.
    void edit(const QString& text);
};
