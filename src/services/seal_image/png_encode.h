#pragma once
// Writing an RGBA image as an 8-bit RGBA PNG file.

#include <cstdio>
#include <filesystem>
#include <string>

#include "services/seal_image/rgba_image.h"
#include "util/result.h"

namespace zv::services::seal_image {

// Encodes the image into an open file; the error is libpng's or the file's text.
[[nodiscard]] Result<void> encode_png(const RgbaImage& image, std::FILE* file);

// Writes the PNG to a temporary file beside `target` and renames it over `target`, so the
// target holds either its old content or the whole new image, never a part of it.
[[nodiscard]] Result<void> write_png_atomically(const RgbaImage& image,
                                                const std::filesystem::path& target);

}  // namespace zv::services::seal_image
