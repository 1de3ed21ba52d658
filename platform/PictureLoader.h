// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "FileError.h"

#include <QImage>
#include <QString>

#include <variant>

class DriveTable;

// Reads a picture (JPEG, bitmap, icon and whatever else Qt's image plugins read) from a
// drive-letter path. A file holding no readable picture is a failure. Qt's allocation limit for
// decoded images stays in force, so a crafted huge picture fails instead of exhausting memory.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    virtual std::variant<QImage, FileError> load(const QString& path) = 0;
};

class HostPictureLoader final : public PictureLoader {
public:
    explicit HostPictureLoader(const DriveTable& drives);
    std::variant<QImage, FileError> load(const QString& path) override;

private:
    const DriveTable& m_drives;
};
