// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExtensionRule.h"

#include "Text.h"

ExtensionDerivation deriveExtension(const QString& filterText)
{
    const QString pattern = trimBlanks(filterText);
    ExtensionDerivation derived;
    derived.patternLength = pattern.size();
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
