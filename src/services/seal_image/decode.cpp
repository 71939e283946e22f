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

Result<RgbaImage> decode_image_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(fmt::format("cannot open {}", file.string()));
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return fail(fmt::format("cannot read {}", file.string()));

    auto const name = file.filename().string();
    auto const dot = name.rfind('.');
    auto const extension = dot == std::string::npos
                               ? std::string()
                               : ascii_lower(std::string_view(name).substr(dot + 1));
    return decode_by_extension(extension, bytes);
}

}  // namespace zv::services::seal_image
