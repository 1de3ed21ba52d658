// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileError.h"

#include <QString>

// A per-user store of strings addressed by application, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString read(const QString& application, const QString& section, const QString& key,
                         const QString& defaultValue) = 0;
    // Written through to the store at once; a refusal (unwritable, corrupt) is a failure.
    virtual Failure store(const QString& application, const QString& section, const QString& key,
                          const QString& value) = 0;
};

// QSettings in its native format for the user, one file per application. `folder` overrides
// where the files live (tests give a temporary folder); empty means the user's config folder.
class QtSettingsStore final : public SettingsStore {
public:
    explicit QtSettingsStore(QString folder = QString());
    QString read(const QString& application, const QString& section, const QString& key,
                 const QString& defaultValue) override;
    Failure store(const QString& application, const QString& section, const QString& key,
                  const QString& value) override;

private:
    QString m_folder;
};
