// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureLoader.h"

#include "DriveTable.h"

#include <QFile>
#include <QImageReader>

HostPictureLoader::HostPictureLoader(const DriveTable& drives)
    : m_drives(drives)
{
}

std::variant<QImage, FileError> HostPictureLoader::load(const QString& path)
{
    auto host = m_drives.toHost(path);
    if (auto* error = std::get_if<FileError>(&host))
        return *error;

    // The reader's allocation limit is left as Qt sets it: a picture whose decoded size would
    // pass it fails here instead of taking the memory.
    QImageReader reader(QFile::decodeName(std::get<QByteArray>(host)));
    // What the file holds decides, not its name: a JPEG named ".bmp" is still a picture.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (!image.isNull())
        return image;
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
        return FileError::of(ErrorNumber::FileNotFound);
    case QImageReader::DeviceError:
        return FileError::of(ErrorNumber::PathFileAccess);
    default:
        return FileError::of(ErrorNumber::InvalidPicture);
    }
}
