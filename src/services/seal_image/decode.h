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

// The decoders by format; the error is a text for "解码图片失败: {}".
[[nodiscard]] Result<RgbaImage> decode_png(std::string_view bytes);
[[nodiscard]] Result<RgbaImage> decode_jpeg(std::string_view bytes);
[[nodiscard]] Result<RgbaImage> decode_webp(std::string_view bytes);

// png; jpg or jpeg; webp (lower-case). Other extensions are refused.
[[nodiscard]] Result<RgbaImage> decode_by_extension(std::string_view extension,
                                                    std::string_view bytes);

// Reads the file and decodes it by the ASCII-lower-cased text after the last "." of its name.
[[nodiscard]] Result<RgbaImage> decode_image_file(const std::filesystem::path& file);

// The text of an over-budget refusal, shared by the decoders.
[[nodiscard]] std::string too_large_text(std::uint64_t width, std::uint64_t height);

}  // namespace zv::services::seal_image
