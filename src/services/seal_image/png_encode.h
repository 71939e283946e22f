#pragma once
// Writing an RGBA image as an 8-bit RGBA PNG file, whole or row by row.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "services/seal_image/rgba_image.h"
#include "util/result.h"

namespace zv::services::seal_image {

// Encodes the image into an open file; the error is libpng's or the file's text.
[[nodiscard]] Result<void> encode_png(const RgbaImage& image, std::FILE* file);

// A PNG written row by row to a temporary file beside its target and renamed over the target
// by finish(), so the target holds either its old content or the whole new image, never a part
// of it. Dropped unfinished, the temporary file is removed.
class PngFileWriter {
public:
    [[nodiscard]] static Result<std::unique_ptr<PngFileWriter>> open(
        const std::filesystem::path& target, std::uint32_t width, std::uint32_t height);
    ~PngFileWriter();
    PngFileWriter(const PngFileWriter&) = delete;
    PngFileWriter& operator=(const PngFileWriter&) = delete;

    // One row of width RGBA pixels, top to bottom.
    [[nodiscard]] Result<void> write_row(const std::uint8_t* row);
    // After the last row: ends the file, flushes it to the disk and renames it over the target.
    [[nodiscard]] Result<void> finish();

    struct Encoder;

private:
    PngFileWriter() = default;

    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::unique_ptr<Encoder> encoder_;
    bool finished_ = false;
};

// The whole image through a PngFileWriter.
[[nodiscard]] Result<void> write_png_atomically(const RgbaImage& image,
                                                const std::filesystem::path& target);

}  // namespace zv::services::seal_image
