// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExtensionRule.h"

#include "Text.h"

#include <QStringList>

// Derives the extension for renamed files from the filter text. deriveExtension handles one
// pattern; PatternExtensions splits the filter at ";", derives one extension per piece, and
// extensionOf looks them up by name.
ExtensionDerivation deriveExtension(const QString& filterText)
{
    const QString pattern = trimBlanks(filterText);
    ExtensionDerivation derived;
    derived.patternLength = pattern.size();
    // lastIndexOf gives -1 without a dot, hence 0 here; "*.mp3" gives 2, and mid(1) yields ".mp3".
    derived.dotPosition = int(pattern.lastIndexOf(QLatin1Char('.')) + 1);
    if (derived.dotPosition > 0)
        derived.extension = pattern.mid(derived.dotPosition - 1);
    return derived;
}

bool methodsAvailable(const QString& extension, const QString& filterText)
{
    // The untrimmed filter counts: " x" is long enough, "x" is not.
    return extension != QLatin1String(".*") && extension.size() >= 2 && filterText.size() >= 2;
}

PatternExtensions::PatternExtensions(const QString& filterText)
    : m_filterText(filterText)
{
    std::vector<Part> parts;
    for (const QString& piece : filterText.split(QLatin1Char(';'))) {
        const QString part = trimBlanks(piece);
        if (part.isEmpty())
            continue;
        // A pattern's extension holding a wildcard ("*.*", "*.t?t") names no extension a file could
        // take: such a pattern's files take the filter's, as a single pattern's do.
        std::optional<QString> extension = deriveExtension(part).extension;
        if (extension && (extension->contains(QLatin1Char('*')) || extension->contains(QLatin1Char('?'))))
            extension.reset();
        parts.push_back({FilePattern(part), std::move(extension)});
    }
    if (parts.size() > 1)
        m_parts = std::move(parts);
}

const QString& PatternExtensions::extensionOf(const QString& name, const QString& fallback) const
{
    for (const Part& part : m_parts) {
        if (part.pattern.matches(name))
            return part.extension ? *part.extension : fallback;
    }
    return fallback;
}
