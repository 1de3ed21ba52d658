// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <stop_token>

class DriveTable;

// Reads a picture from a drive-letter path. A file holding no readable picture is a failure.
class PictureLoader {
public:
    virtual ~PictureLoader() = default;
    // `frame` is the size in device pixels the picture is shown at: a larger picture is decoded
    // at about that size, so a photo of any size is shown in little memory. Once `stop` is
    // requested the decode gives up at its next read. Called from the picture thread.
    virtual Result<QImage> load(const QString& path, QSize frame, std::stop_token stop = {}) = 0;
};

// Reads regular files only, through one descriptor, so that a pipe or device in a picture's place
// cannot block the program. Decodes only raster formats, chosen from the content, whose decoders
// read nothing but the bytes given: a document or vector format (SVG, PDF) is no picture here,
// whatever its name, since those can refer to other files. Every decode stays within a memory
// budget known from the header before decoding (PictureBudget), and Qt's allocation limit for
// decoded images stays in force. Large bitmaps and PNGs are shrunk a band or row at a time; JPEGs
// are decoded at about the frame's size; other pictures are decoded whole and shrunk by averaging.
// Every picture is turned the way its orientation says, an icon file is shown by its entry that
// fills the frame best, and a TIFF that Qt would garble is no picture. Decoders say nothing on the
// terminal: the program keeps no log.
class HostPictureLoader final : public PictureLoader {
public:
    explicit HostPictureLoader(const DriveTable& drives);
    // Nothing of this object is used once the path is mapped: a decode that is still blocked in a
    // read when the loader goes touches only the file it reads.
    Result<QImage> load(const QString& path, QSize frame, std::stop_token stop = {}) override;

private:
    const DriveTable& m_drives;
};
