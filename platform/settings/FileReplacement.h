// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <chrono>

#include <sys/stat.h>

// Replacing a file's content as a whole, for a file others read at any moment and that may belong
// to another user than the one writing it (root storing with a user's home): the new content goes
// to a temporary file in the same folder, takes the old file's owner, group and mode, reaches the
// disk, and is renamed over the old name. A reader sees the old file or the new one, never part of
// either, and a failure or a kill leaves the old one whole. QSaveFile does the first and the last,
// but keeps neither owner nor group.
namespace FileReplacement {

// Replaces the file at the host path by `bytes`; `previous` describes the file replaced, null when
// there is none (then the mode follows the umask). 0 or the errno of the step that failed.
[[nodiscard]] int replace(const QByteArray& path, const QByteArray& bytes, const struct stat* previous);

// Whether `entry` is one of the temporary names replace() makes for the file named `fileName`:
// "." + fileName + "." + six letters and digits with at least one capital and one digit, which a
// name given by a person ("backup", "old123") hardly ever has.
bool isTemporaryOf(const QByteArray& fileName, const QByteArray& entry);

// Removes the temporary files a replace() of this path that was killed midway left beside it: only
// regular files of exactly that pattern, last written longer than `age` ago. The caller makes sure
// that no writer of its own can still be at work on one (it holds the lock they all take).
void removeLeftovers(const QByteArray& path, std::chrono::seconds age);

} // namespace FileReplacement
