// SPDX-License-Identifier: GPL-3.0-or-later

#include "IconEntries.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace {

constexpr int directorySize = 6;
constexpr int entrySize = 16;
constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";

// Bits a pixel of a PNG of this bit depth and colour type: grey, -, RGB, palette, grey and
// alpha, -, RGBA.
int pngDepth(int bitDepth, int colourType)
{
    constexpr int channels[] = {1, 0, 3, 1, 2, 0, 4};
    if (colourType < 0 || colourType >= int(std::size(channels)))
        return 0;
    return bitDepth * channels[colourType];
}

// The entry's size and depth from its data; `listed` is the size its directory entry gives.
std::optional<IconEntries::Entry> describe(QIODevice& device, IconEntries::Entry entry, QSize listed)
{
    if (!device.seek(entry.offset))
        return std::nullopt;
    const QByteArray head = device.peek(8 + 8 + 13); // a PNG's signature and IHDR; a bitmap's header
    if (head.startsWith(QByteArray(pngSignature, 8))) {
        if (head.size() < 8 + 8 + 13 || head.mid(12, 4) != "IHDR")
            return std::nullopt;
        entry.png = true;
        entry.size = QSize(int(std::min<quint32>(qFromBigEndian<quint32>(head.constData() + 16), 1u << 30)),
                           int(std::min<quint32>(qFromBigEndian<quint32>(head.constData() + 20), 1u << 30)));
        entry.depth = pngDepth(uchar(head.at(24)), uchar(head.at(25)));
    } else {
        if (head.size() < 16 || qFromLittleEndian<quint32>(head.constData()) < 16)
            return std::nullopt;
        // As Qt's reader takes it: the directory's size, and where that says 0 (256 or more),
        // the bitmap's, whose height counts the colour rows and the mask's rows.
        entry.size = QSize(listed.width() ? listed.width() : qFromLittleEndian<qint32>(head.constData() + 4),
                           listed.height() ? listed.height() : qFromLittleEndian<qint32>(head.constData() + 8) / 2);
        entry.depth = qFromLittleEndian<quint16>(head.constData() + 14);
    }
    if (entry.size.isEmpty())
        return std::nullopt;
    return entry;
}

} // namespace

namespace IconEntries {

std::optional<Entry> best(QIODevice& device)
{
    std::optional<Entry> chosen;
    const QByteArray directory = device.peek(directorySize);
    if (directory.size() == directorySize) {
        const int count = qFromLittleEndian<quint16>(directory.constData() + 4);
        device.seek(directorySize);
        const QByteArray entries = device.read(qint64(count) * entrySize);
        for (int i = 0; i < count && (i + 1) * entrySize <= entries.size(); ++i) {
            const char* at = entries.constData() + i * entrySize;
            Entry entry;
            entry.index = i;
            entry.length = qFromLittleEndian<quint32>(at + 8);
            entry.offset = qFromLittleEndian<quint32>(at + 12);
            const std::optional<Entry> described = describe(device, entry, QSize(uchar(at[0]), uchar(at[1])));
            if (!described)
                continue;
            const auto area = [](const Entry& e) { return qint64(e.size.width()) * e.size.height(); };
            if (!chosen || area(*described) > area(*chosen) ||
                (area(*described) == area(*chosen) && described->depth > chosen->depth))
                chosen = described;
        }
    }
    device.seek(0);
    return chosen;
}

} // namespace IconEntries
