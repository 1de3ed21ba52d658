// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FilePattern.h"

#include <QString>

#include <optional>
#include <vector>

// What the extension rule derives from a filter text such as " *.mp3".
struct ExtensionDerivation {
    qsizetype patternLength = 0;      // length of the trimmed filter text
    int dotPosition = 0;              // 1-based position of its last ".", 0 when it has none
    std::optional<QString> extension; // the last "." and what follows; none when there is no "."
};

ExtensionDerivation deriveExtension(const QString& filterText);

// Whether the prefix, incremental and replace methods are offered for this extension and the
// untrimmed filter text.
bool methodsAvailable(const QString& extension, const QString& filterText);

// The extension each file of a batch gets under a filter of several patterns (" *.mp3;*.wav"):
// that of the first pattern the name matches, so that no file changes its type behind the user's
// back. Made once per filter text; a single pattern gives no extension of its own to any name.
class PatternExtensions {
public:
    explicit PatternExtensions(const QString& filterText);

    const QString& filterText() const { return m_filterText; }
    // The first matching pattern's extension (its last "." and what follows), or `fallback` with
    // a single pattern, for a name no pattern matches, and for a matched pattern without a "." or
    // whose extension holds a wildcard.
    const QString& extensionOf(const QString& name, const QString& fallback) const;

private:
    struct Part {
        FilePattern pattern;
        std::optional<QString> extension;
    };
    QString m_filterText;
    std::vector<Part> m_parts; // empty for a single pattern
};
