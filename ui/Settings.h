// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Where the three remembered settings live.
namespace Settings {
// The organisation QSettings files the settings under: ~/.config/Peltomark.conf.
inline const QString organisation = QStringLiteral("Peltomark");
inline const QString section = QStringLiteral("Quorvane");
inline const QString lastDrive = QStringLiteral("LastDrive");
inline const QString lastFolder = QStringLiteral("LastFolder");
inline const QString fileType = QStringLiteral("FileType");
inline const QString defaultFileType = QStringLiteral("Mp3");
} // namespace Settings
