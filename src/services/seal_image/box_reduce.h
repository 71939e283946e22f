#pragma once
// Shrinking by whole factors with a box filter (each output pixel the rounded mean of its
// block), in place. It runs before the Lanczos filter when an image is reduced by far more
// than the filter needs, so that the filter's work follows the output, not the input.

#include <cstdint>

#include "services/seal_image/rgba_image.h"

namespace zv::services::seal_image {

// The factors per axis (1: that axis is kept). A side that the factor does not divide leaves
// one partial block: at the far end, or at the start when `*_from_end` anchors the blocks at
// the far end (an axis that a later turn reverses, so that the partial block ends up last).
struct BoxFactors {
    std::uint32_t x = 1;
    std::uint32_t y = 1;
    bool x_from_end = false;
    bool y_from_end = false;

    [[nodiscard]] bool reduces() const { return x > 1 || y > 1; }
};

// The number of blocks along a side of `size` pixels.
[[nodiscard]] constexpr std::uint32_t reduced_size(std::uint32_t size, std::uint32_t factor) {
    return size / factor + (size % factor != 0 ? 1 : 0);
}

// Replaces the image by its block means, over the same buffer.
void box_reduce(RgbaImage& image, const BoxFactors& factors);

}  // namespace zv::services::seal_image
