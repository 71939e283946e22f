// JPEG through libjpeg-turbo. Its errors arrive by longjmp, so every libjpeg call sits in a
// function whose only locals are trivially destructible. A file whose data is corrupt or ends
// early is damaged here, not patched up with grey as libjpeg would do by itself.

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

// The warnings by which libjpeg reports scan data it had to guess at.
[[nodiscard]] bool is_corrupt_data(int code) {
    switch (code) {
        case JWRN_ARITH_BAD_CODE:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            return true;
        default:
            return false;
    }
}

// Other warnings (an unknown JFIF revision or Adobe transform) and trace messages are dropped.
void on_message(j_common_ptr cinfo, int level) {
    if (level < 0 && is_corrupt_data(cinfo->err->msg_code)) on_error_exit(cinfo);
}

// Coefficient bytes per block: 64 coefficients of 16 bits.
constexpr std::uint64_t kBlockBytes = 64 * 2;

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

    // A file of several scans keeps every component's coefficients while it is decoded.
    [[nodiscard]] std::uint64_t coefficient_bytes() const {
        if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo_))) return 0;
        std::uint64_t total = 0;
        for (int c = 0; c < cinfo_.num_components; ++c) {
            auto const& comp = cinfo_.comp_info[c];
            total +=
                std::uint64_t{comp.width_in_blocks + 1} * (comp.height_in_blocks + 1) * kBlockBytes;
        }
        return total;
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

Result<ImageHeader> read_jpeg_header(std::string_view bytes) {
    JpegReader reader(bytes);
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    if (!reader.read_header(width, height)) return fail(reader.error());
    return ImageHeader{width, height, reader.coefficient_bytes()};
}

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
