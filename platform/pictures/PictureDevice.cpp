// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureDevice.h"

#include <QFile>

#include <algorithm>

PictureDevice::PictureDevice(QFile& file, qint64 offset, qint64 length, std::stop_token stop)
    : m_file(file)
    , m_offset(offset)
    , m_length(std::max<qint64>(0, length))
    , m_stop(std::move(stop))
{
    // Unbuffered: the file buffers already, and a stop takes effect at the very next read.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool PictureDevice::seek(qint64 position)
{
    return position >= 0 && position <= m_length && QIODevice::seek(position);
}

qint64 PictureDevice::readData(char* data, qint64 maxSize)
{
    if (m_stop.stop_requested())
        return -1;
    const qint64 wanted = std::min(maxSize, m_length - pos());
    if (wanted <= 0)
        return 0;
    if (m_file.pos() != m_offset + pos() && !m_file.seek(m_offset + pos()))
        return -1;
    return m_file.read(data, wanted);
}
