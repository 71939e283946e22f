/*
 * Encodes an all-white PNG in memory by handing libpng the same one-bit grayscale row for each
 * line, so the uncompressed image is never held whole.
 */
#include "support/blank_png.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace zv::test {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

[[nodiscard]] bool write_rows(png_structp png, png_infop info, std::string& out,
                              std::uint32_t width, std::uint32_t height,
                              std::vector<png_byte>& row) {
    // libpng reports an error by jumping back here, which gives false. The row and the output
    // belong to the caller, so the jump skips no destructor of theirs.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, &append, nullptr);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::string blank_png(std::uint32_t width, std::uint32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Bits rounded up to whole bytes: width 9 gives (9 + 7) / 8 = 2. Set bits are white.
    std::vector<png_byte> row((std::size_t{width} + 7) / 8, 0xFF);
    std::string out;
    bool const written = write_rows(png, info, out, width, height, row);
    png_destroy_write_struct(&png, &info);
    return written ? out : std::string();
}

}  // namespace zv::test
