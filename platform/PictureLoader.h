// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QImage>
#include <QSize>
#include <QString>

class DriveTable;

// Reads a picture from a drive-letter path. A file holding no readable picture is a failure.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    // `frame` is the size in device pixels the picture is shown at: a larger picture is decoded
    // at about that size, so a camera photo of any size is shown in little memory.
    virtual Result<QImage> load(const QString& path, QSize frame) = 0;
};

// Reads regular files only, through one descriptor, so that a pipe or device in a picture's place
// cannot block the program. Decodes only raster formats, chosen from the content, whose decoders
// read nothing but the bytes given: a document or vector format (SVG, PDF) is no picture here,
// whatever its name, since those can refer to other files. Qt's allocation limit for decoded
// images stays in force, so a crafted header fails instead of exhausting memory. Decoders' own
// warnings about damaged files are not passed on: the program keeps no log.
class HostPictureLoader final : public PictureLoader {
public:
    explicit HostPictureLoader(const DriveTable& drives);
    Result<QImage> load(const QString& path, QSize frame) override;

private:
    const DriveTable& m_drives;
};
