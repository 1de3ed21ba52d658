// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Every text the program shows in a message box, to the character. Lines of a prompt are
// separated by a carriage return alone.
namespace Prompts {

inline const QString driveNotReady = QStringLiteral("Cannot Rename Files on a Removable Devices  ");

inline const QString selectFiles = QStringLiteral("Please Select the files you want to rename");

// "Do you want to Rename these files" CR "selected :  3 Files"
QString confirmRename(int selectedCount);

inline const QString confirmTitle = QStringLiteral("Confirm");
// "Do you want to add prefix [Track] to Selected files "
QString addPrefix(const QString& trimmedPrefix);

inline const QString errorTitle = QStringLiteral("QuorVane - Error");
// The eight-line report of a failed batch, the failure's description in line 7.
QString batchError(const QString& description);

inline const QString fileExists = QStringLiteral("Filename already exists");

inline const QString deleteTitle = QStringLiteral("Delete");
inline const QString deleteFile = QStringLiteral("Do you really want to delete the file ");

// The report of settings the store refused at exit: "The setting LastDrive could not be stored: …",
// "The settings LastDrive, LastFolder and FileType could not be stored: …".
QString settingsNotStored(const QStringList& keys, const QString& reason);

} // namespace Prompts
