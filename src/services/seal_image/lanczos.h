#pragma once
// Our separable Lanczos-3 resampler: first vertically to the new height, then horizontally to
// the new width, with 32-bit float intermediates. Every channel, alpha included, is filtered
// on its own (no premultiplication); results are rounded and clamped to 0..255.

#include <cstdint>
#include <functional>

#include "services/seal_image/rgba_image.h"
#include "util/result.h"

namespace zv::services::seal_image {

// The Lanczos window with three lobes: sinc(x) * sinc(x / 3) inside |x| < 3, else 0.
[[nodiscard]] double lanczos3(double x);

// The sides of the source as the resampler sees it, in pixels. An extent below a side's pixel
// count says that its last pixel stands for only part of a pixel (the partial block of a box
// reduction); 0 means the pixel count.
struct SourceGeometry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double extent_x = 0;
    double extent_y = 0;
};

// What the resampler reads: the stored pixels, seen turned by a quarter turn (90 clockwise,
// 270 counter-clockwise) or as they are (0), so that no turned copy is ever made.
struct ResampleSource {
    const RgbaImage* image = nullptr;
    int quarter_turn = 0;
    double extent_x = 0;  // of the side as seen
    double extent_y = 0;

    [[nodiscard]] SourceGeometry geometry() const;
};

// Takes each output row, top to bottom, as soon as it is made; an error ends the resampling.
using RowSink = std::function<Result<void>(const std::uint8_t* row)>;

// `source` scaled to exactly width x height (both at least 1), aspect ratio not kept, handed
// over row by row. An axis whose size does not change is copied along that axis, as its
// filter is the identity there.
[[nodiscard]] Result<void> resample_lanczos3(const ResampleSource& source, std::uint32_t width,
                                             std::uint32_t height, const RowSink& sink);

// The multiply-adds (per channel) and copies that resample_lanczos3 makes for these sizes.
[[nodiscard]] double resample_work(const SourceGeometry& source, std::uint32_t width,
                                   std::uint32_t height);

// The memory resample_lanczos3 uses beside its source and the sink's own.
[[nodiscard]] std::uint64_t resample_bytes(const SourceGeometry& source, std::uint32_t width,
                                           std::uint32_t height);

// `source` scaled to exactly width x height, as one image.
[[nodiscard]] RgbaImage resize_lanczos3(const RgbaImage& source, std::uint32_t width,
                                        std::uint32_t height);

}  // namespace zv::services::seal_image
