// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "SettingsStore.h"

// The settings file QSettings keeps for the user in its native format, one per organisation
// (~/.config/<organisation>.conf), read and written in that format (IniText). `folder` overrides
// where the files live (tests give a temporary folder); empty means the user's config folder.
//
// The file may be shared with other programs and edited by hand, so it is not handed to QSettings,
// which would write back only what it understood (comments and repeated keys lost) and would wait
// for ever on a pipe in the file's place. Instead:
// - only a regular file is read, through a descriptor opened without waiting; anything else in its
//   place reads as absent, and storing is refused;
// - storing takes QSettings' lock, reads the file again under it, changes the keys' lines and keeps
//   every other byte; the new file replaces the old one whole, with its owner, group and mode;
// - a symbolic link to a regular file is written through and kept;
// - a file that cannot be read as settings is left as it is, and storing is refused.
class IniSettingsFile final : public SettingsStore {
public:
    explicit IniSettingsFile(QString folder = QString());
    QList<std::optional<QString>> read(const QString& organisation, const QString& section,
                                       const QStringList& keys) override;
    Result<> store(const QString& organisation, const QString& section, const QList<SettingValue>& values) override;

private:
    QString fileFor(const QString& organisation) const;

    QString m_folder;
};
