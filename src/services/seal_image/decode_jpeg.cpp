// JPEG through libjpeg-turbo. Its errors arrive by longjmp, so every libjpeg call sits in a
// function whose only locals are trivially destructible. A file that ends early is damaged
// here, not padded with grey as libjpeg would do by itself.

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <string>

#include "services/seal_image/decode.h"

namespace zv::services::seal_image {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void on_error_exit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are dropped, except the one for data that ends before the image does.
void on_message(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) on_error_exit(cinfo);
}

class JpegReader {
public:
    explicit JpegReader(std::string_view bytes) : bytes_(bytes) {
        cinfo_.err = jpeg_std_error(&errors_.base);
        errors_.base.error_exit = &on_error_exit;
        errors_.base.emit_message = &on_message;
        errors_.message[0] = '\0';
    }
    ~JpegReader() {
        if (created_) jpeg_destroy_decompress(&cinfo_);
    }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    [[nodiscard]] std::string error() const { return errors_.message; }

    [[nodiscard]] bool read_header(JDIMENSION& width, JDIMENSION& height) {
        if (setjmp(errors_.jump)) return false;
        jpeg_create_decompress(&cinfo_);
        created_ = true;
        // libjpeg's own buffers (progressive coefficients) stay within the same budget.
        cinfo_.mem->max_memory_to_use = static_cast<long>(kMaxImageBytes);
        jpeg_mem_src(&cinfo_, reinterpret_cast<const unsigned char*>(bytes_.data()),
                     static_cast<unsigned long>(bytes_.size()));
        jpeg_read_header(&cinfo_, TRUE);
        width = cinfo_.image_width;
        height = cinfo_.image_height;
        return true;
    }

    [[nodiscard]] bool read_pixels(RgbaImage& image) {
        if (setjmp(errors_.jump)) return false;
        bool const cmyk =
            cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
        cinfo_.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
        jpeg_start_decompress(&cinfo_);
        while (cinfo_.output_scanline < cinfo_.output_height) {
            JSAMPROW row = image.row(cinfo_.output_scanline);
            jpeg_read_scanlines(&cinfo_, &row, 1);
        }
        jpeg_finish_decompress(&cinfo_);
        if (cmyk) cmyk_to_rgba(image, cinfo_.saw_Adobe_marker != 0);
        return true;
    }

private:
    // Adobe applications store CMYK inverted; the others store it as it is.
    static void cmyk_to_rgba(RgbaImage& image, bool inverted) {
        std::uint8_t* p = image.data();
        std::uint8_t* const end = p + image.byte_size();
        for (; p != end; p += kChannels) {
            unsigned c = p[0], m = p[1], y = p[2], k = p[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            p[0] = static_cast<std::uint8_t>(c * k / 255);
            p[1] = static_cast<std::uint8_t>(m * k / 255);
            p[2] = static_cast<std::uint8_t>(y * k / 255);
            p[3] = 255;
        }
    }

    std::string_view bytes_;
    jpeg_decompress_struct cinfo_{};
    ErrorManager errors_{};
    bool created_ = false;
};

}  // namespace

Result<RgbaImage> decode_jpeg(std::string_view bytes) {
    JpegReader reader(bytes);
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    if (!reader.read_header(width, height)) return fail(reader.error());
    if (!fits_image_budget(width, height)) return fail(too_large_text(width, height));

    RgbaImage image(width, height);
    if (!reader.read_pixels(image)) return fail(reader.error());
    return image;
}

}  // namespace zv::services::seal_image
