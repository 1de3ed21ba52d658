// SPDX-License-Identifier: GPL-3.0-or-later

#include "AccessibleLineEdit.h"

#include "BatchInputGuard.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

// Presents a line edit to screen readers as editable text, serving the text and editable text
// interfaces from one object. Reading by range goes through readable, which yields nothing unless
// the box echoes normally, so the inherited word and sentence queries find no password text
// either. Changes to the content build the whole new text and pass it to edit, the one place where
// a running batch holds them back. Moving the cursor and selecting go straight to the box.
AccessibleLineEdit::AccessibleLineEdit(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

QLineEdit* AccessibleLineEdit::lineEdit() const
{
    return static_cast<QLineEdit*>(widget());
}

QString AccessibleLineEdit::readable() const
{
    return lineEdit()->echoMode() == QLineEdit::Normal ? lineEdit()->text() : QString();
}

void* AccessibleLineEdit::interface_cast(QAccessible::InterfaceType type)
{
    // The casts matter because the result is a void pointer: each base sits at its own address
    // within the object, and the caller converts the pointer straight back to the interface it
    // asked for.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleLineEdit::text(QAccessible::Text kind) const
{
    QString value;
    if (kind == QAccessible::Value) {
        const QLineEdit::EchoMode echo = lineEdit()->echoMode();
        // A hidden text is given as one asterisk per UTF-16 unit, so four letters read as "****".
        // With no echo even the length is kept back.
        value = echo == QLineEdit::Normal   ? lineEdit()->text()
                : echo == QLineEdit::NoEcho ? QString()
                                            : QString(lineEdit()->text().size(), QLatin1Char('*'));
    }
    if (value.isEmpty())
        value = QAccessibleWidget::text(kind);
    // The placeholder serves as description only when no description was set, so a hint in the box
    // still reaches the user.
    if (value.isEmpty() && kind == QAccessible::Description)
        value = lineEdit()->placeholderText();
    return value;
}

void AccessibleLineEdit::setText(QAccessible::Text kind, const QString& text)
{
    if (kind != QAccessible::Value) {
        QAccessibleWidget::setText(kind, text);
        return;
    }
    QString newText = text;
    // The validator gets a copy it may alter, and the altered text is what goes into the box. A
    // text that is merely intermediate is refused like an invalid one, leaving the box unchanged.
    if (const QValidator* validator = lineEdit()->validator()) {
        int position = 0;
        if (validator->validate(newText, position) != QValidator::Acceptable)
            return;
    }
    edit(newText);
}

QAccessible::State AccessibleLineEdit::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (lineEdit()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    // Every echo mode but the normal one counts as a password, the same test readable uses.
    if (lineEdit()->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    state.selectableText = true;
    return state;
}

void AccessibleLineEdit::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // Both offsets are already 0 here, so a caller asking for a selection that does not exist gets
    // an empty range.
    if (selectionIndex != 0 || !lineEdit()->hasSelectedText())
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = lineEdit()->selectionEnd();
}

int AccessibleLineEdit::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

void AccessibleLineEdit::addSelection(int startOffset, int endOffset)
{
    // The box holds a single selection, so adding one replaces the one there, under index 0.
    setSelection(0, startOffset, endOffset);
}

void AccessibleLineEdit::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void AccessibleLineEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Qt wants a start and a length here: offsets 2 and 5 become start 2, length 3.
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

void AccessibleLineEdit::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

QString AccessibleLineEdit::text(int startOffset, int endOffset) const
{
    // As a negative length would make mid return all the rest, a reversed range is answered first.
    if (startOffset > endOffset)
        return QString();
    return readable().mid(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::characterCount() const
{
    // Counts the box's real text, so for a password it differs from the length of what text
    // returns, which is empty.
    return int(lineEdit()->text().size());
}

QRect AccessibleLineEdit::characterRect(int offset) const
{
    // Empty past the end of the text and for a password, so neither yields a rectangle.
    const QString character = text(offset, offset + 1);
    if (character.isEmpty())
        return QRect();
    // From the cursor's rectangle, which the box places (margins, alignment, scrolling), by the
    // advance of the text between the cursor and the character.
    const QLineEdit* edit = lineEdit();
    const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QFontMetrics metrics(edit->font());
    const QString shown = edit->displayText();
    // With characters 8 pixels wide and the cursor at offset 5 and x 50, the character at offset 2
    // starts at 50 + 16 - 40 = 26.
    const int x = cursor.x() + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(edit->cursorPosition()));
    return QRect(edit->mapToGlobal(QPoint(x, cursor.y())),
                 QSize(metrics.horizontalAdvance(character), cursor.height()));
}

int AccessibleLineEdit::offsetAtPoint(const QPoint& point) const
{
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

void AccessibleLineEdit::scrollToSubstring(int startIndex, int endIndex)
{
    // Visiting the end first and the start last scrolls both into view if they fit, and favours
    // the start if they don't. The cursor stays at the start.
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

QString AccessibleLineEdit::attributes(int, int* startOffset, int* endOffset) const
{
    // One run of no attributes over the whole text: a screen reader reads a text by its runs, and
    // one empty run at each offset (Qt's answer) loses it the last character.
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void AccessibleLineEdit::deleteText(int startOffset, int endOffset)
{
    // Works on a copy, the end offset being exclusive: deleting 1 to 3 from "Drive" leaves "Dve".
    edit(lineEdit()->text().remove(startOffset, endOffset - startOffset));
}

void AccessibleLineEdit::insertText(int offset, const QString& text)
{
    edit(lineEdit()->text().insert(offset, text));
}

void AccessibleLineEdit::replaceText(int startOffset, int endOffset, const QString& text)
{
    edit(lineEdit()->text().replace(startOffset, endOffset - startOffset, text));
}

void AccessibleLineEdit::edit(const QString& text)
{
    // An edit during a batch is dropped, not queued. Otherwise setText replaces everything, which
    // also moves the cursor to the end and clears the undo history.
    if (!BatchInputGuard::heldByABatch(lineEdit()))
        lineEdit()->setText(text);
}
