#pragma once
// Our separable Lanczos-3 resampler: first vertically to the new height, then horizontally to
// the new width, with 32-bit float intermediates. Every channel, alpha included, is filtered
// on its own (no premultiplication); results are rounded and clamped to 0..255.

#include <cstdint>

#include "services/seal_image/rgba_image.h"

namespace zv::services::seal_image {

// The Lanczos window with three lobes: sinc(x) * sinc(x / 3) inside |x| < 3, else 0.
[[nodiscard]] double lanczos3(double x);

// `source` scaled to exactly width x height (both at least 1), aspect ratio not kept. An axis
// whose size does not change is copied along that axis, as its filter is the identity there.
[[nodiscard]] RgbaImage resize_lanczos3(const RgbaImage& source, std::uint32_t width,
                                        std::uint32_t height);

}  // namespace zv::services::seal_image
