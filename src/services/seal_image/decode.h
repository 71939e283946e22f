#pragma once
// Decoding of the stored raw image into RGBA, chosen by the file's extension. The size is read
// from the header and checked against the image budget before any pixel is decoded; gamma
// and orientation information inside the file are not applied.

#include <filesystem>
#include <string>
#include <string_view>

#include "services/seal_image/rgba_image.h"
#include "util/result.h"

namespace zv::services::seal_image {

// What a decoder learns from the header alone: the size, and the memory the decoder itself
// holds beside the decoded pixels (progressive JPEG coefficients, a lossless WebP's own copy).
struct ImageHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t decoder_bytes = 0;
};

[[nodiscard]] Result<ImageHeader> read_png_header(std::string_view bytes);
[[nodiscard]] Result<ImageHeader> read_jpeg_header(std::string_view bytes);
[[nodiscard]] Result<ImageHeader> read_webp_header(std::string_view bytes);
// By extension, as decode_by_extension chooses; an over-budget size is refused here already.
[[nodiscard]] Result<ImageHeader> read_image_header(std::string_view extension,
                                                    std::string_view bytes);

// The decoders by format; the error is a text for "解码图片失败: {}".
[[nodiscard]] Result<RgbaImage> decode_png(std::string_view bytes);
[[nodiscard]] Result<RgbaImage> decode_jpeg(std::string_view bytes);
[[nodiscard]] Result<RgbaImage> decode_webp(std::string_view bytes);

// png; jpg or jpeg; webp (lower-case). Other extensions are refused.
[[nodiscard]] Result<RgbaImage> decode_by_extension(std::string_view extension,
                                                    std::string_view bytes);

// The ASCII-lower-cased text after the last "." of the file's name ("" without one).
[[nodiscard]] std::string extension_of(const std::filesystem::path& file);

// The whole file; the error is a text for "解码图片失败: {}".
[[nodiscard]] Result<std::string> read_image_bytes(const std::filesystem::path& file);

// Reads the file and decodes it by its extension.
[[nodiscard]] Result<RgbaImage> decode_image_file(const std::filesystem::path& file);

// The text of an over-budget refusal, shared by the decoders.
[[nodiscard]] std::string too_large_text(std::uint64_t width, std::uint64_t height);

}  // namespace zv::services::seal_image
