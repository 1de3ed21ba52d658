// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// The user's locale as POSIX programs read it from the environment: LC_ALL, else the category's
// own variable, else LANG. The lists' order follows the collation's, letter case the characters'.
enum class LocaleCategory { Collation, Characters };

QByteArray userLocale(LocaleCategory category);
// The same, reading each variable through `variable` (which answers empty for one not set).
QByteArray userLocale(LocaleCategory category, const std::function<QByteArray(const char*)>& variable);

// ICU's name of a POSIX locale name: "de_DE.UTF-8" gives "de_DE", "sr_RS@latin" "sr_Latn_RS".
// Empty for C and POSIX, with or without a code set, and for no name: no language's rules.
QByteArray icuLocaleName(QByteArrayView posixName);
