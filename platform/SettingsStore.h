// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QString>

// A per-user store of strings addressed by organisation, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString read(const QString& organisation, const QString& section, const QString& key,
                         const QString& defaultValue) = 0;
    // Written through to the store at once; a refusal (unwritable, corrupt) is a failure.
    virtual Result<> store(const QString& organisation, const QString& section, const QString& key,
                           const QString& value) = 0;
};

// The file QSettings keeps for the user in its native format, one per organisation
// (~/.config/<organisation>.conf), read and written in that format. `folder` overrides where the
// files live (tests give a temporary folder); empty means the user's config folder.
//
// The file may be shared with other programs and edited by hand, so it is not handed to QSettings,
// which would write back only what it understood (comments and repeated keys lost) and would wait
// for ever on a pipe in the file's place. Instead:
// - only a regular file is read, through a descriptor opened without waiting; anything else in its
//   place reads as absent, and storing is refused;
// - storing changes the one key line and keeps every other byte; it writes a new file beside the
//   old one and renames it over, so a failure leaves the old file whole;
// - a symbolic link is not written through, and a file that cannot be read as settings is left
//   as it is: both are refused.
class QtSettingsStore final : public SettingsStore {
public:
    explicit QtSettingsStore(QString folder = QString());
    QString read(const QString& organisation, const QString& section, const QString& key,
                 const QString& defaultValue) override;
    Result<> store(const QString& organisation, const QString& section, const QString& key,
                   const QString& value) override;

private:
    QString fileFor(const QString& organisation) const;

    QString m_folder;
};
