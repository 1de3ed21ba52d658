// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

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
