// PNG through libpng's progressive-free reader, row by row straight into the image (a table of
// row pointers for a very tall image would outweigh its pixels). libpng reports errors by
// longjmp, so every libpng call sits in a function whose only locals are trivially
// destructible.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "services/seal_image/decode.h"

namespace zv::services::seal_image {
namespace {

constexpr char kTruncated[] = "unexpected end of PNG data";
constexpr char kUnexpectedLayout[] = "unexpected PNG row layout";

// Owns the two libpng structs for one pass over the bytes. The order is usable(), read_header(),
// then read_pixels(), which depends on the conversion and pass count set up by the header. Not
// copyable, because libpng keeps a pointer to this object for its callbacks.
class PngReader {
public:
    explicit PngReader(std::string_view bytes) : bytes_(bytes) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &on_error, &on_warning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    // The info pointer is passed only if it was created, which covers a constructor that got no
    // further than the first struct.
    ~PngReader() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    [[nodiscard]] bool usable() const { return png_ != nullptr && info_ != nullptr; }
    [[nodiscard]] const std::string& error() const { return error_; }

    // Reads the header and sets up the conversion to 8-bit RGBA.
    [[nodiscard]] bool read_header(png_uint_32& width, png_uint_32& height) {
        // An error in any libpng call below lands here with a non-zero value. Each method sets its
        // own jump point, as jumping into a function that has returned is undefined.
        if (setjmp(png_jmpbuf(png_))) return false;
        png_set_read_fn(png_, this, &on_read);
        png_read_info(png_, info_);
        width = png_get_image_width(png_, info_);
        height = png_get_image_height(png_, info_);
        png_byte const color = png_get_color_type(png_, info_);
        png_byte const depth = png_get_bit_depth(png_, info_);
        if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
        // Scales to the full range as well as unpacking: a 4-bit 15 becomes 255.
        if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png_);
        // Turns a transparent colour or palette transparency into real alpha values.
        if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png_);
        if (depth == 16) png_set_scale_16(png_);
        if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png_);
        // 0xFF makes images without alpha opaque.
        if ((color & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
        // Gives 7 for an interlaced image and 1 otherwise.
        passes_ = png_set_interlace_handling(png_);
        // Applies the conversions to the info struct, so that the row size read in read_pixels is
        // that of the converted rows.
        png_read_update_info(png_, info_);
        return true;
    }

    // Each pass of an interlaced image fills in more pixels of the same rows.
    [[nodiscard]] bool read_pixels(RgbaImage& image) {
        if (setjmp(png_jmpbuf(png_))) return false;
        // libpng writes whole rows without knowing the buffer's size, so a row of 100 pixels must
        // come to exactly 400 bytes.
        if (png_get_rowbytes(png_, info_) != image.stride()) {
            error_ = kUnexpectedLayout;
            return false;
        }
        for (int pass = 0; pass < passes_; ++pass)
            for (png_uint_32 y = 0; y < image.height(); ++y)
                png_read_row(png_, image.row(y), nullptr);
        // Reads the chunks after the pixels, so a file cut off there fails too.
        png_read_end(png_, nullptr);
        return true;
    }

private:
    static void on_error(png_structp png, png_const_charp message) {
        auto* self = static_cast<PngReader*>(png_get_error_ptr(png));
        // Stored in the reader, not in a local, so the text survives the jump. The function must
        // not return to libpng.
        self->error_ = message != nullptr ? message : "PNG error";
        png_longjmp(png, 1);
    }
    static void on_warning(png_structp, png_const_charp) {}
    static void on_read(png_structp png, png_bytep out, png_size_t length) {
        auto* self = static_cast<PngReader*>(png_get_io_ptr(png));
        // Compares with what is left, since offset_ + length could overflow: with 10 bytes left, a
        // request for 25 fails. png_error does not return, so the copy is not reached.
        if (self->bytes_.size() - self->offset_ < length) png_error(png, kTruncated);
        std::memcpy(out, self->bytes_.data() + self->offset_, length);
        self->offset_ += length;
    }

    // A view only: the caller's bytes must outlive the reader.
    std::string_view bytes_;
    std::size_t offset_ = 0;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int passes_ = 1;
    std::string error_;
};

}  // namespace

Result<ImageHeader> read_png_header(std::string_view bytes) {
    PngReader reader(bytes);
    if (!reader.usable()) return fail("cannot start the PNG decoder");
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!reader.read_header(width, height)) return fail(reader.error());
    return ImageHeader{width, height, 0};
}

Result<RgbaImage> decode_png(std::string_view bytes) {
    PngReader reader(bytes);
    if (!reader.usable()) return fail("cannot start the PNG decoder");
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!reader.read_header(width, height)) return fail(reader.error());
    if (!fits_image_budget(width, height)) return fail(too_large_text(width, height));

    // Allocated only after the budget check, and in this frame, which no longjmp skips, so its
    // destructor runs on failure.
    RgbaImage image(width, height);
    if (!reader.read_pixels(image)) return fail(reader.error());
    return image;
}

}  // namespace zv::services::seal_image
