// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureLoader.h"

#include "DriveTable.h"
#include "HostErrors.h"

#include <QFile>
#include <QImageReader>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Raster formats whose decoders read nothing but the bytes they are given, tried in this order:
// those with an unmistakable signature first, those with a weak header check last. Left out:
// vector and document formats (SVG, PDF, EPS), which can name other files, and ICNS, whose decoder
// hands embedded data of an unknown kind to whichever installed plugin claims it, SVG included.
constexpr std::array<const char*, 13> rasterFormats{"png", "jpeg", "gif", "bmp", "webp", "tiff", "ico",
                                                    "xpm", "xbm",  "pbm", "pgm", "ppm",  "tga"};

FileError errorOf(int error)
{
    return FileError::of(hostErrorNumber(error, openFileErrors));
}

// Decoders report damaged files on the terminal ("Corrupt JPEG data", "Rejecting image"); the
// program keeps no log, and a picture it cannot read is simply not shown. While one decodes,
// messages from this thread are dropped; those of other threads go where they went before.
class QuietDecoding {
public:
    QuietDecoding()
    {
        s_decoding = QThread::currentThread();
        s_previous = qInstallMessageHandler(&drop);
    }
    ~QuietDecoding()
    {
        qInstallMessageHandler(s_previous.load());
        s_decoding = nullptr;
    }
    QuietDecoding(const QuietDecoding&) = delete;
    QuietDecoding& operator=(const QuietDecoding&) = delete;

private:
    static void drop(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (QThread::currentThread() == s_decoding.load())
            return;
        if (const QtMessageHandler previous = s_previous.load())
            previous(type, context, message);
    }

    static inline std::atomic<QThread*> s_decoding = nullptr;
    static inline std::atomic<QtMessageHandler> s_previous = nullptr;
};

// The first raster format whose decoder recognises the content, or empty.
QByteArray rasterFormatOf(QIODevice& device)
{
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    for (const char* format : rasterFormats) {
        if (!installed.contains(format) || !device.seek(0))
            continue;
        QImageReader probe(&device, format);
        probe.setAutoDetectImageFormat(false); // this decoder or none
        if (probe.canRead())
            return format;
    }
    return QByteArray();
}

// No larger than the picture in either direction: the frame stretches a small picture itself.
QSize decodedSize(QSize picture, QSize frame)
{
    if (!picture.isValid() || frame.isEmpty())
        return picture;
    return QSize(std::min(picture.width(), frame.width()), std::min(picture.height(), frame.height()));
}

} // namespace

HostPictureLoader::HostPictureLoader(const DriveTable& drives)
    : m_drives(drives)
{
}

Result<QImage> HostPictureLoader::load(const QString& path, QSize frame)
{
    const Result<QByteArray> host = m_drives.toHost(path);
    if (!host)
        return host.error();
    const QByteArray& hostPath = *host;

    // A pipe, device or folder is no picture. Looked at before opening, since opening some devices
    // acts on them; and again on the open descriptor, since the name may have changed in between.
    // O_NONBLOCK: a pipe put in the file's place in that moment opens at once instead of waiting
    // for a writer.
    struct stat status;
    if (::stat(hostPath.constData(), &status) != 0)
        return errorOf(errno);
    if (S_ISDIR(status.st_mode))
        return FileError::of(ErrorNumber::FileNotFound);
    if (!S_ISREG(status.st_mode))
        return FileError::of(ErrorNumber::PathFileAccess);
    const int descriptor = ::open(hostPath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return errorOf(errno);
    QFile file;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return FileError::of(ErrorNumber::PathFileAccess);
    }

    // The decoder reads from this descriptor only; it is told no name, so neither the name's
    // extension nor a file beside it plays a part. What the file holds decides its format: a
    // JPEG named ".bmp" is still a picture, an SVG document named ".jpg" is none.
    const QuietDecoding quiet;
    const QByteArray format = rasterFormatOf(file);
    if (format.isEmpty() || !file.seek(0))
        return FileError::of(ErrorNumber::InvalidPicture);
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    // Decoders that can scale while they decode (JPEG) then need memory for about the frame only;
    // the others decode the whole picture first, within Qt's allocation limit, and scale after.
    const QSize size = reader.size();
    if (const QSize scaled = decodedSize(size, frame); scaled != size)
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return FileError::of(ErrorNumber::InvalidPicture);
    return image;
}
