// SPDX-License-Identifier: GPL-3.0-or-later

#include "RegularFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// Checks by path first, then by descriptor, overwriting `status`, so on success it describes the
// file actually opened.
std::optional<NotOpened> openRegularFile(const QByteArray& path, QFile& file, struct stat& status)
{
    // A dangling link also gives ENOENT and so counts as Absent; ENOTDIR becomes Refused.
    if (::stat(path.constData(), &status) != 0)
        return NotOpened{errno == ENOENT ? NotOpened::Absent : NotOpened::Refused, errno};
    if (S_ISDIR(status.st_mode))
        return NotOpened{NotOpened::Folder};
    if (!S_ISREG(status.st_mode))
        return NotOpened{NotOpened::NotRegular};
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return NotOpened{errno == ENOENT ? NotOpened::Absent : NotOpened::Refused, errno};
    // `file` owns the descriptor only once its open succeeds, so a failure here closes it by hand;
    // even a failed fstat reports NotRegular, with error left 0.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return NotOpened{NotOpened::NotRegular};
    }
    return std::nullopt;
}
