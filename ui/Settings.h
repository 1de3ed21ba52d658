// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

#include <array>

class SettingsStore;

// Where the remembered settings live.
namespace Settings {
// The organisation QSettings files the settings under: ~/.config/Peltomark.conf.
inline const QString organisation = QStringLiteral("Peltomark");
inline const QString section = QStringLiteral("Quorvane");
inline const QString lastDrive = QStringLiteral("LastDrive");
inline const QString lastFolder = QStringLiteral("LastFolder");
inline const QString fileType = QStringLiteral("FileType");
inline const QString defaultFileType = QStringLiteral("Mp3");
} // namespace Settings

// The remembered settings as one value: read from the store once at start, stored once at exit.
struct RememberedSettings {
    QString drive;    // the drive list's drive, as the list reports it
    QString folder;   // the folder list's path
    QString fileType; // the filter box's text as shown, not trimmed

    // The keys of the settings in the store, in the table's order.
    static QStringList keys();
    // What the store holds, a setting it does not hold at its default.
    static RememberedSettings load(SettingsStore& store);
    // Every setting in one write.
    [[nodiscard]] Result<> store(SettingsStore& store) const;
    // The keys of the settings that differ from `other`'s, in the table's order.
    QStringList keysDifferingFrom(const RememberedSettings& other) const;

    friend bool operator==(const RememberedSettings&, const RememberedSettings&) = default;
};

// Each remembered setting: its key in the store, its member and its value when the store holds none.
struct RememberedSetting {
    QString key;
    QString RememberedSettings::*value;
    QString defaultValue;
};

inline const auto rememberedSettings = std::to_array<RememberedSetting>({
    {Settings::lastDrive, &RememberedSettings::drive, QString()},
    {Settings::lastFolder, &RememberedSettings::folder, QString()},
    {Settings::fileType, &RememberedSettings::fileType, Settings::defaultFileType},
});
