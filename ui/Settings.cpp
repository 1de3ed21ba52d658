// SPDX-License-Identifier: GPL-3.0-or-later

#include "Settings.h"

#include "SettingsStore.h"

// Carries the remembered settings to and from the store by walking the rememberedSettings table,
// whose member pointers pick each field, so a row added there is loaded, stored and compared here
// too.
QStringList RememberedSettings::keys()
{
    QStringList keys;
    for (const RememberedSetting& setting : rememberedSettings)
        keys << setting.key;
    return keys;
}

RememberedSettings RememberedSettings::load(SettingsStore& store)
{
    const QList<std::optional<QString>> stored = store.read(Settings::organisation, Settings::section, keys());
    RememberedSettings settings;
    for (qsizetype i = 0; i < qsizetype(rememberedSettings.size()); ++i) {
        const RememberedSetting& setting = rememberedSettings[std::size_t(i)];
        // Answers pair with rows by position, since keys() asked in table order; a row with no
        // answer takes its default, so an absent FileType loads as Mp3.
        settings.*setting.value = i < stored.size() && stored[i] ? *stored[i] : setting.defaultValue;
    }
    return settings;
}

Result<> RememberedSettings::store(SettingsStore& store) const
{
    QList<SettingValue> values;
    for (const RememberedSetting& setting : rememberedSettings)
        values << SettingValue{setting.key, this->*setting.value};
    return store.store(Settings::organisation, Settings::section, values);
}

QStringList RememberedSettings::keysDifferingFrom(const RememberedSettings& other) const
{
    QStringList keys;
    for (const RememberedSetting& setting : rememberedSettings) {
        // The comparison is exact, case and blanks included: Mp3 and mp3 differ.
        if (this->*setting.value != other.*setting.value)
            keys << setting.key;
    }
    return keys;
}
