// The JPEG writer. libjpeg reports errors through its error manager's error_exit, which
// must not return; ours jumps back into WriteJpegFile with longjmp. The jump crosses
// only libjpeg's C frames, and between setjmp and any jump this function keeps plain C
// data only, so no destructor is ever skipped; the row buffer comes from malloc and its
// pointer is volatile, so the error path frees what is there.
#include "JpegWriter.h"

#include "Dib.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
// libjpeg's headers expect stdio's FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

static_assert(JPEG_LIB_VERSION == 62, "the writer is made for libjpeg's version 6b interface");

namespace {

struct JumpingErrorManager {
    jpeg_error_mgr manager; // first: libjpeg sees only this part
    jmp_buf jump;
};

[[noreturn]] void JumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(info->err)->jump, 1);
}

// libjpeg's own messages are never shown.
void Silent(j_common_ptr)
{
}

} // namespace

bool WriteJpegFile(const BITMAPINFO* bitmap, int quality, bool progressive, FILE* file)
{
    if (!bitmap || !file || std::ferror(file))
        return false;
    const auto* block = reinterpret_cast<const uint8_t*>(bitmap);
    const uint16_t planes = DibField<uint16_t>(block, offsetof(BITMAPINFOHEADER, biPlanes));
    const uint16_t bits = DibField<uint16_t>(block, offsetof(BITMAPINFOHEADER, biBitCount));
    const uint32_t compression = DibField<uint32_t>(block, offsetof(BITMAPINFOHEADER, biCompression));
    const uint32_t colorsUsed = DibField<uint32_t>(block, offsetof(BITMAPINFOHEADER, biClrUsed));
    const int32_t width = DibField<int32_t>(block, offsetof(BITMAPINFOHEADER, biWidth));
    const int32_t height = DibField<int32_t>(block, offsetof(BITMAPINFOHEADER, biHeight));
    if (planes != 1 || compression != BI_RGB || colorsUsed != 0 || (bits != 0 && bits != 24))
        return false;
    // A negative height (rows top-down) or width would walk outside the block.
    if (width <= 0 || height <= 0)
        return false;
    const size_t stride = ((size_t(width) * 3 + 3) / 4) * 4;
    const uint8_t* pixels = block + sizeof(BITMAPINFOHEADER);

    jpeg_compress_struct info;
    JumpingErrorManager errors;
    // Zeroed first, so destroying after an early jump finds no memory manager to free.
    std::memset(&info, 0, sizeof(info));
    JSAMPLE* volatile row = nullptr;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBack;
    errors.manager.output_message = Silent;
    if (setjmp(errors.jump)) {
        std::free(row);
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof(info));
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);

    row = static_cast<JSAMPLE*>(std::malloc(size_t(width) * 3));
    if (!row)
        ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0);
    // The top row of the picture is the last one in memory.
    const uint8_t* source = pixels + stride * size_t(height - 1);
    while (info.next_scanline < info.image_height) {
        JSAMPLE* out = row;
        for (int32_t x = 0; x < width; ++x) {
            out[3 * x] = source[3 * x + 2];
            out[3 * x + 1] = source[3 * x + 1];
            out[3 * x + 2] = source[3 * x];
        }
        JSAMPROW rows[1] = {out};
        jpeg_write_scanlines(&info, rows, 1);
        source -= stride;
    }
    std::free(row);
    row = nullptr;
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
