// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIODevice>

#include <stop_token>

class QFile;

// What a decoder reads: a stretch of an open file (all of it, or one picture inside an icon file)
// as a device of its own that starts at 0. Once a stop is requested every read fails, so that a
// decoder whose picture is no longer wanted gives up at its next read instead of finishing it.
class PictureDevice final : public QIODevice {
public:
    PictureDevice(QFile& file, qint64 offset, qint64 length, std::stop_token stop);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile& m_file;
    qint64 m_offset;
    qint64 m_length;
    std::stop_token m_stop;
};
