// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "SettingsStore.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The text of a settings file in QSettings' INI format, read and edited as QSettings reads it, so
// that it and this program agree on every value. Edits keep every other byte of the file: it may be
// shared with other programs and edited by hand, with comments and repeated keys that QSettings
// would drop when it writes the file anew.
namespace IniText {

// The string values of `keys` in `section`, in the order of `keys`: nothing for a key the text does
// not hold, holds as no string, or when the text cannot be read as settings.
QList<std::optional<QString>> values(const QByteArray& data, const QString& section, const QStringList& keys);

// The text with these keys of `section` set as QSettings writes strings (the later line of a key
// written twice; a new key after the section's last line; a new section at the end), every other byte
// kept. Nothing when the text cannot be read as settings: a file that is not what it seems is not
// added to.
std::optional<QByteArray> withValues(const QByteArray& data, const QString& section, const QList<SettingValue>& values);

} // namespace IniText
