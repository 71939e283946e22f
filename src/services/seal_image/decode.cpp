/*
 * Turns an image file into RGBA pixels by handing its bytes to the PNG, JPEG or WebP decoder that
 * its extension names; the content is not probed for its format. decode_image_file chains the
 * steps: read the whole file, take the extension, decode. read_image_header follows the same
 * choice but stops at the size, so a caller can judge the cost first.
 */
#include "services/seal_image/decode.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "util/text.h"

namespace zv::services::seal_image {

std::string too_large_text(std::uint64_t width, std::uint64_t height) {
    return fmt::format("image of {}x{} pixels exceeds the decoding limit of {} bytes", width,
                       height, kMaxImageBytes);
}

Result<RgbaImage> decode_by_extension(std::string_view extension, std::string_view bytes) {
    if (extension == "png") return decode_png(bytes);
    if (extension == "jpg" || extension == "jpeg") return decode_jpeg(bytes);
    if (extension == "webp") return decode_webp(bytes);
    return fail(fmt::format("unsupported image extension \"{}\"", extension));
}

Result<ImageHeader> read_image_header(std::string_view extension, std::string_view bytes) {
    auto header = [&]() -> Result<ImageHeader> {
        if (extension == "png") return read_png_header(bytes);
        if (extension == "jpg" || extension == "jpeg") return read_jpeg_header(bytes);
        if (extension == "webp") return read_webp_header(bytes);
        return fail(fmt::format("unsupported image extension \"{}\"", extension));
    }();
    // Checked here once for the three formats, since the header readers only report the size. A
    // failed header passes through with its own error.
    if (header && !fits_image_budget(header->width, header->height))
        return fail(too_large_text(header->width, header->height));
    return header;
}

std::string extension_of(const std::filesystem::path& file) {
    // "scan.PNG" gives "png" and "photo." gives "". A name such as ".png" gives "png", where
    // path::extension would give nothing.
    auto const name = file.filename().string();
    auto const dot = name.rfind('.');
    return dot == std::string::npos ? std::string()
                                    : ascii_lower(std::string_view(name).substr(dot + 1));
}

Result<std::string> read_image_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(fmt::format("cannot open {}", file.string()));
    // An empty file yields an empty string here and is left to the decoder to refuse.
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return fail(fmt::format("cannot read {}", file.string()));
    return bytes;
}

Result<RgbaImage> decode_image_file(const std::filesystem::path& file) {
    auto bytes = read_image_bytes(file);
    // An unreadable file is thus reported before an unsupported extension.
    if (!bytes) return fail(std::move(bytes).error());
    return decode_by_extension(extension_of(file), *bytes);
}

}  // namespace zv::services::seal_image
