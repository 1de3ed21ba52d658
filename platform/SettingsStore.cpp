// SPDX-License-Identifier: GPL-3.0-or-later

#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

#include <unistd.h>

namespace {
std::unique_ptr<QSettings> openSettings(const QString& folder, const QString& application)
{
    if (folder.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, application);
    return std::make_unique<QSettings>(folder + QLatin1Char('/') + application + QStringLiteral(".conf"),
                                       QSettings::IniFormat);
}

FileError errorWithReason(int number, const QString& reason)
{
    FileError error = FileError::of(number);
    error.description += QStringLiteral(" (") + reason + QLatin1Char(')');
    return error;
}

bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// QSettings says only that access failed; the user needs to know what to fix.
FileError accessError(const QString& fileName)
{
    const QFileInfo file(fileName);
    const QString shown = QDir::toNativeSeparators(fileName);
    if (file.isDir())
        return errorWithReason(ErrorNumber::PathFileAccess, shown + QStringLiteral(" is a folder"));
    if (file.exists() ? !writable(fileName) : !writable(file.absolutePath()))
        return errorWithReason(ErrorNumber::PermissionDenied, shown + QStringLiteral(" cannot be written"));
    return errorWithReason(ErrorNumber::PathFileAccess, shown + QStringLiteral(" could not be written"));
}

FileError formatError(const QString& fileName)
{
    return errorWithReason(ErrorNumber::PathFileAccess,
                           QDir::toNativeSeparators(fileName) + QStringLiteral(" is damaged"));
}
} // namespace

QtSettingsStore::QtSettingsStore(QString folder)
    : m_folder(std::move(folder))
{
}

QString QtSettingsStore::read(const QString& application, const QString& section, const QString& key,
                              const QString& defaultValue)
{
    const std::unique_ptr<QSettings> settings = openSettings(m_folder, application);
    settings->beginGroup(section);
    const QVariant value = settings->value(key, defaultValue);
    // An unquoted comma in a hand-edited file makes the ini reader return a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

Failure QtSettingsStore::store(const QString& application, const QString& section, const QString& key,
                               const QString& value)
{
    const std::unique_ptr<QSettings> settings = openSettings(m_folder, application);
    (void)settings->childGroups(); // QSettings reads its file on first use; its status follows that
    // A file that Qt cannot fully read would be written back with only the part it understood,
    // losing whatever else it holds (the file may be shared by other programs of the same maker).
    // Refusing keeps it for the user to mend, and the refusal is reported.
    switch (settings->status()) {
    case QSettings::NoError:
        break;
    case QSettings::FormatError:
        return formatError(settings->fileName());
    case QSettings::AccessError:
        return accessError(settings->fileName());
    }

    settings->beginGroup(section);
    const QVariant previous = settings->value(key);
    settings->setValue(key, value);
    settings->sync();
    if (settings->status() == QSettings::NoError)
        return std::nullopt;

    // Qt keeps the unwritten value in its per-process cache of the file, where later reads would
    // find it; put back what the file holds.
    if (previous.isValid())
        settings->setValue(key, previous);
    else
        settings->remove(key);
    return settings->status() == QSettings::FormatError ? formatError(settings->fileName())
                                                        : accessError(settings->fileName());
}
