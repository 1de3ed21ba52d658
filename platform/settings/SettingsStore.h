// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One key of a section and the string it holds.
struct SettingValue {
    QString key;
    QString value;
    friend bool operator==(const SettingValue&, const SettingValue&) = default;
};

// A per-user store of strings addressed by organisation, section and key, read and written a
// section's keys at a time.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The values of `keys`, in their order; nothing for a key the store does not hold.
    virtual QList<std::optional<QString>> read(const QString& organisation, const QString& section,
                                               const QStringList& keys) = 0;
    // Sets these keys in one write; every other key keeps its value. A refusal (unwritable,
    // corrupt) is a failure, and then none of them is set.
    virtual Result<> store(const QString& organisation, const QString& section, const QList<SettingValue>& values) = 0;
};
