// SPDX-License-Identifier: GPL-3.0-or-later

#include "JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// Encodes RGB rows to JPEG bytes in memory through libjpeg, with its fatal errors turned into an
// empty result. The picture overload converts to RGB and hands its rows to the row-callback
// overload, which does all the encoding. On an error libjpeg calls failWithJump, which finds the
// jump buffer behind the error manager: `manager` must stay the first member for that cast to
// hold.
struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

extern "C" [[noreturn]] void failWithJump(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
}

extern "C" void sayNothing(j_common_ptr) {}

} // namespace

QByteArray jpegOf(QSize size, const JpegMode& mode, const std::function<void(int y, uchar* rgb)>& row)
{
    jpeg_compress_struct info{};
    Failure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = failWithJump;
    failure.manager.output_message = sayNothing;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // Nothing below that the jump skips needs destroying but what the jump target frees.
    std::vector<uchar> pixels(std::size_t(size.width()) * 3);
    // Set before the first libjpeg call that can fail; a jump lands here with 1 and frees what was
    // made so far.
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return QByteArray();
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, mode.quality, TRUE);
    // jpeg_set_defaults leaves chroma at 1 x 1, so luma 2 x 2 halves chroma both ways: 4:2:0.
    const int luma = mode.fullColour ? 1 : 2;
    info.comp_info[0].h_samp_factor = luma;
    info.comp_info[0].v_samp_factor = luma;
    info.arith_code = mode.arithmetic ? TRUE : FALSE;
    info.optimize_coding = mode.arithmetic ? FALSE : TRUE;
    if (mode.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        row(int(info.next_scanline), pixels.data());
        JSAMPROW rows[] = {pixels.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // Copied before the free: the memory jpeg_mem_dest allocates is the caller's, and
    // jpeg_destroy_compress leaves it alone.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(length));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

QByteArray jpegOf(const QImage& picture, const JpegMode& mode)
{
    // QImage pads rows to 4 bytes, so only width x 3 are copied: 15 of 16 at width 5.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return jpegOf(rgb.size(), mode,
                  [&rgb](int y, uchar* out) { std::copy_n(rgb.constScanLine(y), rgb.width() * 3, out); });
}
