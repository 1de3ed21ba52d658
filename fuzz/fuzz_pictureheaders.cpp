// SPDX-License-Identifier: GPL-3.0-or-later

// The readers of picture headers, which see every byte of a file before any decoder does: the
// EXIF orientation, a JPEG's frame and what it claims, a bitmap's layout (and its bands decoded
// by Qt from the header put in Windows' form), an icon's entries and a TIFF's first directory.
// Each keeps to what it promises, whatever the bytes.

#include "FuzzInput.h"

#include "BitmapBands.h"
#include "IconEntries.h"
#include "Orientation.h"
#include "PictureBudget.h"
#include "TiffLayout.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);

    const Orientation::Transformations turn = Orientation::ofExif(bytes);
    bool known = false;
    for (int value = 1; value <= 8; ++value)
        known = known || turn == Orientation::ofExifValue(value);
    QV_FUZZ_CHECK(known, "input of %zu bytes", size);

    if (const auto frame = PictureBudget::readJpegFrame(device)) {
        QV_FUZZ_CHECK(frame->coefficientBytes >= 0 && frame->blocks >= 0, "input of %zu bytes", size);
        QV_FUZZ_CHECK(frame->dataStart > 0 && frame->dataStart <= qint64(size), "input of %zu bytes", size);
        QV_FUZZ_CHECK(PictureBudget::jpegAllowance(*frame, qint64(size)) <= PictureBudget::ceiling,
                      "input of %zu bytes", size);
    }
    QV_FUZZ_CHECK(device.pos() == 0, "input of %zu bytes", size);

    if (const auto layout = BitmapBands::readLayout(device)) {
        QV_FUZZ_CHECK(!layout->size.isEmpty() && layout->stride > 0, "input of %zu bytes", size);
        QV_FUZZ_CHECK(layout->bandRows >= 1 && layout->bandRows <= layout->size.height(), "input of %zu bytes", size);
        QV_FUZZ_CHECK(layout->header.size() >= 54, "input of %zu bytes", size);
        // Small ones decoded, whole and shrunk: the header handed to Qt must read as it says.
        if (qint64(layout->size.width()) * layout->size.height() <= 256 * 256) {
            const std::stop_token none;
            if (const auto whole = BitmapBands::read(device, *layout, layout->size, none))
                QV_FUZZ_CHECK(whole->size() == layout->size, "input of %zu bytes", size);
            const QSize half = (layout->size + QSize(1, 1)) / 2;
            if (const auto shrunk = BitmapBands::read(device, *layout, half, none))
                QV_FUZZ_CHECK(shrunk->size() == half, "input of %zu bytes", size);
        }
    }
    device.seek(0);

    if (const auto entry = IconEntries::best(device)) {
        QV_FUZZ_CHECK(!entry->size.isEmpty() && entry->offset >= 0 && entry->offset < qint64(size),
                      "input of %zu bytes", size);
        QV_FUZZ_CHECK(entry->depth >= 0, "input of %zu bytes", size);
    }
    QV_FUZZ_CHECK(device.pos() == 0, "input of %zu bytes", size);

    TiffLayout::readsRight(device);
    QV_FUZZ_CHECK(device.pos() == 0, "input of %zu bytes", size);
    return 0;
}
