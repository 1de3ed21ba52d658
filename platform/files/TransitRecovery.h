// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DrivePath.h"
#include "FileSystem.h"

#include <QByteArray>

class DriveTable;

// Finishes the renames of this program that a kill, a crash or a pulled stick cut off, in a folder
// just read: `files`, `folders` and `others` are every name the read found, and `files` and
// `folders` are brought up to date with what was finished. Whether either of them changed.
bool finishTransits(const DriveTable& drives, const DrivePath& folder, const QByteArray& hostFolder, NameList& files,
                    NameList& folders, const NameList& others);
