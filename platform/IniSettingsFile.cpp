// SPDX-License-Identifier: GPL-3.0-or-later

#include "IniSettingsFile.h"

#include "IniText.h"
#include "RegularFile.h"
#include "VisibleName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger than any settings file; a bigger one is no settings file of ours.
constexpr qint64 largestFile = 16 * 1024 * 1024;

FileError errorWithReason(int number, const QString& fileName, const QString& reason)
{
    FileError error = FileError::of(number);
    error.description += QStringLiteral(" (") + visibleName(QDir::toNativeSeparators(fileName)) + QLatin1Char(' ') +
                         reason + QLatin1Char(')');
    return error;
}

FileError unwritable(const QString& fileName)
{
    return errorWithReason(ErrorNumber::PermissionDenied, fileName, QStringLiteral("cannot be written"));
}

FileError notWritten(const QString& fileName)
{
    return errorWithReason(ErrorNumber::PathFileAccess, fileName, QStringLiteral("could not be written"));
}

FileError damaged(const QString& fileName)
{
    return errorWithReason(ErrorNumber::PathFileAccess, fileName, QStringLiteral("is damaged"));
}

FileError refusal(const QString& fileName, int error)
{
    return error == EACCES ? unwritable(fileName) : notWritten(fileName);
}

// --- What is at the file's place --------------------------------------------------------------

struct Contents {
    bool exists = false;
    mode_t mode = 0;
    QByteArray bytes;
};

// The file's bytes when a regular file stands there (absent: empty, exists false), else why not.
Result<Contents> readFile(const QString& fileName, bool followLink)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat status;
    if (::lstat(path.constData(), &status) != 0)
        return errno == ENOENT ? Result<Contents>(Contents{}) : refusal(fileName, errno);
    const bool link = S_ISLNK(status.st_mode);
    if (link && !followLink)
        return errorWithReason(ErrorNumber::PathFileAccess, fileName,
                               QStringLiteral("is a symbolic link, which is not written through"));
    QFile file;
    if (const std::optional<NotOpened> notOpened = openRegularFile(path, file, status)) {
        switch (notOpened->kind) {
        case NotOpened::Absent:
            return link ? notWritten(fileName) : Result<Contents>(Contents{}); // a link that leads nowhere
        case NotOpened::Folder:
            return errorWithReason(ErrorNumber::PathFileAccess, fileName, QStringLiteral("is a folder"));
        case NotOpened::NotRegular:
            return errorWithReason(ErrorNumber::PathFileAccess, fileName, QStringLiteral("is not a regular file"));
        case NotOpened::Refused:
            return refusal(fileName, notOpened->error);
        }
    }
    if (status.st_size > largestFile)
        return errorWithReason(ErrorNumber::PathFileAccess, fileName, QStringLiteral("is too large for settings"));
    Contents contents;
    contents.exists = true;
    contents.mode = status.st_mode & 07777;
    contents.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || contents.bytes.size() > largestFile)
        return notWritten(fileName);
    return contents;
}

// Writes a new file beside the old one and renames it over: a failure leaves the old one whole,
// and the name itself is replaced, never a file it might lead to.
Result<> replaceFile(const QString& fileName, const QByteArray& bytes, std::optional<mode_t> mode)
{
    const QFileInfo info(fileName);
    QByteArray temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        temporary =
            QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".") +
                              QString::number(QRandomGenerator::global()->generate(), 36));
        descriptor = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return refusal(fileName, errno);
    }
    if (descriptor < 0)
        return notWritten(fileName);
    bool written = !mode || ::fchmod(descriptor, *mode) == 0;
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += n > 0 ? n : 0;
    }
    written = written && ::fsync(descriptor) == 0;
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(temporary.constData(), QFile::encodeName(fileName).constData()) != 0) {
        ::unlink(temporary.constData());
        return notWritten(fileName);
    }
    return {};
}

} // namespace

IniSettingsFile::IniSettingsFile(QString folder)
    : m_folder(std::move(folder))
{
}

QString IniSettingsFile::fileFor(const QString& organisation) const
{
    // Where QSettings(NativeFormat, UserScope, organisation) keeps its file: one per organisation.
    const QString folder =
        m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : m_folder;
    return folder + QLatin1Char('/') + organisation + QStringLiteral(".conf");
}

QList<std::optional<QString>> IniSettingsFile::read(const QString& organisation, const QString& section,
                                                    const QStringList& keys)
{
    // Anything but a readable settings file holds no value; storing reports what is wrong.
    const Result<Contents> file = readFile(fileFor(organisation), true);
    return IniText::values(file ? file->bytes : QByteArray(), section, keys);
}

Result<> IniSettingsFile::store(const QString& organisation, const QString& section, const QList<SettingValue>& values)
{
    const QString fileName = fileFor(organisation);
    const Result<Contents> contents = readFile(fileName, false);
    if (!contents)
        return contents.error();
    const Contents& file = *contents;
    if (file.exists && ::access(QFile::encodeName(fileName).constData(), W_OK) != 0)
        return unwritable(fileName); // read-only on purpose: a rename would get round it

    // A file that cannot be fully read would be written back wrong; it is kept for the user to mend.
    const std::optional<QByteArray> bytes = IniText::withValues(file.bytes, section, values);
    if (!bytes)
        return damaged(fileName);
    if (file.exists && *bytes == file.bytes)
        return {};
    // A first start may find no config folder yet; it is made, as QSettings makes it.
    if (const QString folder = QFileInfo(fileName).absolutePath(); !file.exists && !QDir().mkpath(folder))
        return notWritten(fileName);
    return replaceFile(fileName, *bytes, file.exists ? std::optional<mode_t>(file.mode) : std::nullopt);
}
