// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

class QByteArray;
class QFile;

// Opens a regular file to read it, through one descriptor, so that a pipe, device or folder in its
// place can neither block the program nor be acted on. 53 for a folder, 75 for anything else that
// is no regular file, else what the host's refusal means for a file being opened.
Result<> openRegularFile(const QByteArray& hostPath, QFile& file);
