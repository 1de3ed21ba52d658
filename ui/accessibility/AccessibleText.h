// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QString>

namespace AccessibleText {

// A stretch of a text: [start, end) in UTF-16 units, as Qt's accessibility offsets count.
struct Segment {
    int start = 0;
    int end = 0;
    bool operator==(const Segment&) const = default;
};

enum class Side { Before, At, After };

// The text cut as a screen reader asks for it: the character (a whole grapheme), the word from its
// start to the next word's start, the sentence, the paragraph, or the one line of a single-line
// box, that holds `offset` (0 to the text's length: at the end, the last one; no character), or
// the one before or after it (empty at the text's start or end). Every answer is found in a
// bounded number of steps, whatever the text.
Segment segment(const QString& text, int offset, QAccessible::TextBoundaryType boundary, Side side);

} // namespace AccessibleText

// The text interface's questions by boundary, answered by AccessibleText::segment rather than by
// Qt's own answer, which loops for ever at the end of a text in Qt 6.4. Offset -2 is the cursor's.
class SegmentedText : public QAccessibleTextInterface {
public:
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override;

private:
    QString answer(int offset, QAccessible::TextBoundaryType boundary, AccessibleText::Side side, int* startOffset,
                   int* endOffset) const;
};
