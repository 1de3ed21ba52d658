// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <optional>

#include <sys/stat.h>

class QFile;

// Why openRegularFile opened nothing.
struct NotOpened {
    enum Kind {
        Absent,     // nothing of that name
        Folder,     // a folder stands there
        NotRegular, // a pipe, device or socket stands there
        Refused,    // the host refused (error says why)
    };
    Kind kind;
    int error = 0; // the errno of the call that failed, for Absent and Refused
};

// Opens the host path for reading when it names a regular file (following symbolic links), in a way
// that never waits and never acts on a device. What stands there is looked at before it is opened,
// since opening some devices acts on them, and again on the open descriptor, since the name may
// have changed in between; O_NONBLOCK makes a pipe put there in that moment open at once instead of
// waiting for a writer. Nothing on success: `file` then reads the descriptor (and closes it) and
// `status` describes what it reads.
[[nodiscard]] std::optional<NotOpened> openRegularFile(const QByteArray& path, QFile& file, struct stat& status);
