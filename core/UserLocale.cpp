// SPDX-License-Identifier: GPL-3.0-or-later

#include "UserLocale.h"

#include <cstdlib>

// Finds the user's locale name in the environment and turns it into ICU's form. The lookup asks
// for variables through a function, with getenv as the default; the conversion works on the text
// alone.
QByteArray userLocale(LocaleCategory category)
{
    return userLocale(category, [](const char* name) { return QByteArray(std::getenv(name)); });
}

QByteArray userLocale(LocaleCategory category, const std::function<QByteArray(const char*)>& variable)
{
    const char* own = category == LocaleCategory::Collation ? "LC_COLLATE" : "LC_CTYPE";
    for (const char* name : {"LC_ALL", own, "LANG"}) {
        // A variable set to nothing counts as unset, so the next one is asked.
        if (QByteArray value = variable(name); !value.isEmpty())
            return value;
    }
    return {};
}

QByteArray icuLocaleName(QByteArrayView posixName)
{
    // language[_territory][.codeset][@modifier]
    QByteArrayView name = posixName;
    QByteArrayView modifier;
    if (const qsizetype at = name.indexOf('@'); at >= 0) {
        // Taken off before the code set is cut, or "sr_RS.UTF-8@latin" would lose its script along
        // with ".UTF-8".
        modifier = name.sliced(at + 1);
        name = name.first(at);
    }
    if (const qsizetype dot = name.indexOf('.'); dot >= 0)
        name = name.first(dot);
    if (name.isEmpty() || name == "C" || name == "POSIX")
        return {};
    QByteArray icu = name.toByteArray();
    // The modifiers that name a script; the others ("euro") change no letter's order or case.
    static const struct {
        const char* modifier;
        const char* script;
    } scripts[] = {{"latin", "Latn"}, {"cyrillic", "Cyrl"}, {"devanagari", "Deva"}};
    for (const auto& known : scripts) {
        if (modifier != known.modifier)
            continue;
        const qsizetype territory = icu.indexOf('_');
        // The script goes before the territory, or at the end without one: "sr" becomes "sr_Latn".
        icu.insert(territory < 0 ? icu.size() : territory, QByteArray("_") + known.script);
    }
    return icu;
}
