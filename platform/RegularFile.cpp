// SPDX-License-Identifier: GPL-3.0-or-later

#include "RegularFile.h"

#include "HostErrors.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Result<> openRegularFile(const QByteArray& hostPath, QFile& file)
{
    // Looked at before opening, since opening some devices acts on them; and again on the open
    // descriptor, since the name may have changed in between. O_NONBLOCK: a pipe put in the file's
    // place in that moment opens at once instead of waiting for a writer.
    struct stat status;
    if (::stat(hostPath.constData(), &status) != 0)
        return FileError::of(hostErrorNumber(errno, openFileErrors));
    if (S_ISDIR(status.st_mode))
        return FileError::of(ErrorNumber::FileNotFound);
    if (!S_ISREG(status.st_mode))
        return FileError::of(ErrorNumber::PathFileAccess);
    const int descriptor = ::open(hostPath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return FileError::of(hostErrorNumber(errno, openFileErrors));
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return FileError::of(ErrorNumber::PathFileAccess);
    }
    return {};
}
