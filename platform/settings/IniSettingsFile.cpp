// SPDX-License-Identifier: GPL-3.0-or-later

#include "IniSettingsFile.h"

#include "FileReplacement.h"
#include "IniText.h"
#include "RegularFile.h"
#include "VisibleName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger than any settings file; a bigger one is no settings file of ours.
constexpr qint64 largestFile = 16 * 1024 * 1024;

// How long a store waits for the lock. A writer holds it for a few milliseconds, and one that died
// leaves it to be taken over at once; what is still in the way after this is no writer at work
// (a folder or a link that leads nowhere in the lock's place), and QLockFile would wait for it
// without end.
constexpr std::chrono::seconds lockPatience{5};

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
    struct stat status {};
    QByteArray bytes;
};

// The bytes of the regular file at the host path (absent: empty, exists false), else why not; the
// report names `fileName`, the settings file the user knows.
Result<Contents> readFile(const QByteArray& path, const QString& fileName)
{
    Contents contents;
    QFile file;
    if (const std::optional<NotOpened> notOpened = openRegularFile(path, file, contents.status)) {
        switch (notOpened->kind) {
        case NotOpened::Absent:
            return Contents{};
        case NotOpened::Folder:
            return errorWithReason(ErrorNumber::PathFileAccess, fileName, QStringLiteral("is a folder"));
        case NotOpened::NotRegular:
            return errorWithReason(ErrorNumber::PathFileAccess, fileName, QStringLiteral("is not a regular file"));
        case NotOpened::Refused:
            return refusal(fileName, notOpened->error);
        }
    }
    if (contents.status.st_size > largestFile)
        return errorWithReason(ErrorNumber::PathFileAccess, fileName, QStringLiteral("is too large for settings"));
    contents.exists = true;
    contents.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || contents.bytes.size() > largestFile)
        return notWritten(fileName);
    return contents;
}

// The host path of the file a store replaces: the settings file itself, or the file a symbolic
// link in its place leads to. Dotfile managers keep the file in a folder of their own and link it
// here; QSettings writes through such a link and keeps it, and so does this store. The link is
// followed only when it belongs to the writer or to the owner of the file it leads to, as the
// kernel's protected_symlinks rule has it: a link another user made must not lead root, storing
// with that user's home, to replace a file of someone else.
Result<QByteArray> replacedFile(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat link;
    if (::lstat(path.constData(), &link) != 0)
        return errno == ENOENT ? Result<QByteArray>(path) : refusal(fileName, errno);
    if (!S_ISLNK(link.st_mode))
        return path;
    char* const resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return errorWithReason(ErrorNumber::PathFileAccess, fileName,
                               QStringLiteral("is a symbolic link that leads to no file"));
    const QByteArray target(resolved);
    ::free(resolved);
    struct stat status;
    if (::stat(target.constData(), &status) != 0)
        return refusal(fileName, errno);
    if (link.st_uid != ::geteuid() && link.st_uid != status.st_uid)
        return errorWithReason(ErrorNumber::PathFileAccess, fileName,
                               QStringLiteral("is another user's symbolic link to a file not theirs"));
    return target;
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
    // Anything but a readable settings file holds no value; storing reports what is wrong. Read
    // without the lock, as QSettings reads: a store replaces the file whole, in one rename.
    const QString fileName = fileFor(organisation);
    const Result<Contents> file = readFile(QFile::encodeName(fileName), fileName);
    return IniText::values(file ? file->bytes : QByteArray(), section, keys);
}

Result<> IniSettingsFile::store(const QString& organisation, const QString& section, const QList<SettingValue>& values)
{
    const QString fileName = fileFor(organisation);
    // A first start may find no config folder yet; it is made, as QSettings makes it, before the
    // lock that lives there.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return notWritten(fileName);
    // QSettings' own lock, which it takes for every write (Qt 6: a QLockFile named after the
    // settings file, a link's own name for a link): this program and any QSettings writer of the
    // file take turns, and each reads the file again under it, so that neither writes back an old
    // copy over what the other changed in between. A lock whose holder is gone is taken over.
    const QString lockName = fileName + QStringLiteral(".lock");
    QLockFile lock(lockName);
    if (!lock.tryLock(lockPatience)) {
        if (lock.error() == QLockFile::PermissionError)
            return unwritable(fileName);
        return errorWithReason(ErrorNumber::PathFileAccess, fileName,
                               QStringLiteral("could not be locked: ") +
                                   visibleName(QDir::toNativeSeparators(lockName)) + QStringLiteral(" is in the way"));
    }

    const Result<QByteArray> replaced = replacedFile(fileName);
    if (!replaced)
        return replaced.error();
    const QByteArray& path = *replaced;
    const Result<Contents> contents = readFile(path, fileName);
    if (!contents)
        return contents.error();
    const Contents& file = *contents;
    if (file.exists && ::access(path.constData(), W_OK) != 0)
        return unwritable(fileName); // read-only on purpose: a rename would get round it

    // A file that cannot be fully read would be written back wrong; it is kept for the user to mend.
    const std::optional<QByteArray> bytes = IniText::withValues(file.bytes, section, values);
    if (!bytes)
        return damaged(fileName);
    // What a store killed midway left: under the lock no writer of ours is at work on it.
    FileReplacement::removeLeftovers(path, std::chrono::minutes(1));
    if (file.exists && *bytes == file.bytes)
        return {};
    if (const int error = FileReplacement::replace(path, *bytes, file.exists ? &file.status : nullptr))
        return refusal(fileName, error);
    return {};
}
