/*
 * Decodes a JPEG held in memory with libjpeg and reports what its header declares, plus the whole
 * picture as packed RGB rows. Any libjpeg error jumps back into ReadJpeg. ReadJpeg then destroys
 * the decompressor and returns a default JpegFacts whose ok is false. Library messages are
 * silenced.
 */
#include "PictureTestSupport.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

// The manager comes first so that the error pointer libjpeg hands back can be cast to the whole
// struct.
struct ReadErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void ReadFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ReadErrors*>(info->err)->jump, 1);
}

void Quiet(j_common_ptr)
{
}

} // namespace

JpegFacts ReadJpeg(const QByteArray& bytes)
{
    JpegFacts facts;
    jpeg_decompress_struct info{};
    ReadErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = ReadFailed;
    errors.manager.output_message = Quiet;
    // Returns nonzero only when ReadFailed jumps back here, so partly filled facts are dropped.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return JpegFacts{};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 (unsigned long)bytes.size());
    jpeg_read_header(&info, TRUE);
    facts.width = int(info.image_width);
    facts.height = int(info.image_height);
    facts.components = info.num_components;
    facts.progressive = info.progressive_mode;
    facts.jfif = info.saw_JFIF_marker;
    facts.firstLuminanceQuantizer = info.quant_tbl_ptrs[0] ? info.quant_tbl_ptrs[0]->quantval[0] : 0;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    facts.rgb.resize(size_t(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        // Rows are three bytes a pixel, so at width 132, row 2 starts at byte 792.
        JSAMPROW row = facts.rgb.data() + size_t(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    facts.ok = true;
    return facts;
}
