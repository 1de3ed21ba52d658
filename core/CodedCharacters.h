// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Which characters a shown name writes as a code "<U+XXXX>" rather than as themselves. The
// Unicode properties come from ICU, so they follow the Unicode version of the system.

// Characters that show nothing of their own, or show the same as another: controls (Cc: TAB,
// newline, ESC, DEL, NEL), format characters (Cf: the zero-width space, direction marks and
// overrides, the soft hyphen), the line and paragraph separators, every space but U+0020 (the
// no-break space, U+3000) and the default ignorable code points (U+034F, the variation
// selectors, the Mongolian ones, the Hangul fillers, the Khmer inherent vowels). They are
// written as a code wherever they stand.
bool isAlwaysCoded(char32_t c);

// Characters that attach to the one before them: marks, and the vowel and final jamo of
// decomposed Hangul syllables.
bool attaches(char32_t c);

// Every character that a shown name can hold as a code, so the only codes read back; a code of
// any other character ("<U+0041>", "<U+002F>") is text that the user typed, kept as it is. They
// are the characters above; "<" (written "<U+003C>" where it would begin a code); and those
// that a name not in composed form may show as codes: the characters that attach, and those
// that composing replaces on their own (the Angstrom sign U+212B by the letter Å).
bool mayBeCoded(char32_t c);
