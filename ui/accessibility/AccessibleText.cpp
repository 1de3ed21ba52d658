// SPDX-License-Identifier: GPL-3.0-or-later

#include "AccessibleText.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

// A carriage return followed by a line feed counts as one ending, reported at the line feed, so
// the pair is never split between paragraphs.
bool endsParagraph(const QString& text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c == QLatin1Char('\r'))
        return at + 1 == text.size() || text.at(at + 1) != QLatin1Char('\n');
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator;
}

// Where the segments of that boundary begin, in order, and the text's length after them.
std::vector<int> cutsOf(const QString& text, QAccessible::TextBoundaryType boundary)
{
    // The result starts with 0 and ends with the length, so it has at least two entries, even for
    // an empty text ({0, 0}). Segment i runs from entry i to entry i + 1.
    const int length = int(text.size());
    std::vector<int> cuts{0};
    const auto found = [&](QTextBoundaryFinder::BoundaryType type, bool startsOfWords) {
        QTextBoundaryFinder finder(type, text);
        // Each step moves forward: the walk ends at the text's end.
        for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length; at = finder.toNextBoundary()) {
            // For words, boundaries where no word starts are passed over: "Hi, you" is cut into
            // {0, 4, 7}, not at the comma or the blank.
            if (!startsOfWords || finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem))
                cuts.push_back(int(at));
        }
    };
    switch (boundary) {
    case QAccessible::CharBoundary:
        found(QTextBoundaryFinder::Grapheme, false);
        break;
    case QAccessible::WordBoundary:
        // A word runs to the next one's start, the blanks and marks after it included.
        found(QTextBoundaryFinder::Word, true);
        break;
    case QAccessible::SentenceBoundary:
        found(QTextBoundaryFinder::Sentence, false);
        break;
    case QAccessible::ParagraphBoundary:
        // Stops one short of the end, since a final line break would repeat the length as a cut.
        // "a\nb" gives {0, 2, 3}, and "a\n" just {0, 2}.
        for (qsizetype at = 0; at + 1 < length; ++at) {
            if (endsParagraph(text, at))
                cuts.push_back(int(at + 1));
        }
        break;
    case QAccessible::LineBoundary: // a single-line box shows its text on one line
    case QAccessible::NoBoundary:
        break;
    }
    cuts.push_back(length);
    return cuts;
}

} // namespace

namespace AccessibleText {

Segment segment(const QString& text, int offset, QAccessible::TextBoundaryType boundary, Side side)
{
    const int length = int(text.size());
    const std::vector<int> cuts = cutsOf(text, boundary);
    // Index of the last segment, one less than the number of cuts, because the final cut only
    // closes it.
    const int last = int(cuts.size()) - 2;
    // The search below leaves out the closing cut. For "Hi, you" by word, offset 5 lies beyond the
    // cuts 0 and 4, so the index is 1 and the segment [4, 7).
    offset = std::clamp(offset, 0, length);
    // The last segment holds the end of the text, unless segments are characters.
    int index = int(std::upper_bound(cuts.begin(), cuts.end() - 1, offset) - cuts.begin()) - 1;
    // At the end of "abc" the index becomes 3, one past the last character: At gives the empty [3,
    // 3), and Before steps back to [2, 3).
    if (boundary == QAccessible::CharBoundary && offset == length)
        index = last + 1;
    index += side == Side::Before ? -1 : side == Side::After ? 1 : 0;
    // Running off either side gives an empty segment at that edge, which keeps the lookup below
    // within the cuts.
    if (index < 0)
        return {0, 0};
    if (index > last)
        return {length, length};
    return {cuts[size_t(index)], cuts[size_t(index) + 1]};
}

} // namespace AccessibleText

QString SegmentedText::answer(int offset, QAccessible::TextBoundaryType boundary, AccessibleText::Side side,
                              int* startOffset, int* endOffset) const
{
    // Read through the derived class, so the offsets are checked against the text it lets out. For
    // a hidden password that is empty, and a cursor further in than 0 gets the -1 answer below.
    const QString whole = text(0, characterCount());
    if (offset == -2)
        offset = cursorPosition();
    // An offset equal to the length is valid, being where the cursor stands after the last
    // character.
    if (offset < 0 || offset > whole.size()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    const AccessibleText::Segment found = AccessibleText::segment(whole, offset, boundary, side);
    *startOffset = found.start;
    *endOffset = found.end;
    return whole.mid(found.start, found.end - found.start);
}

QString SegmentedText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                                        int* endOffset) const
{
    // Within the first segment there is nothing before, so the answer is an empty string with both
    // offsets 0.
    return answer(offset, boundary, AccessibleText::Side::Before, startOffset, endOffset);
}

QString SegmentedText::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                                    int* endOffset) const
{
    return answer(offset, boundary, AccessibleText::Side::At, startOffset, endOffset);
}

QString SegmentedText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                                       int* endOffset) const
{
    // From the last segment on, the answer is an empty string with both offsets at the text's
    // length.
    return answer(offset, boundary, AccessibleText::Side::After, startOffset, endOffset);
}
