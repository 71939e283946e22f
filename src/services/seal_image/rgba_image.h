#pragma once
// The image pipeline's pixels (RGBA, as util/rgba_image.h holds them) and its memory budget.

#include <cstdint>

#include "util/rgba_image.h"

namespace zv::services::seal_image {

using zv::kChannels;
using zv::RgbaImage;

// The most that one decoded or produced image may occupy (512 MiB).
inline constexpr std::uint64_t kMaxImageBytes = 512ull * 1024 * 1024;

// Whether a width x height RGBA image stays within kMaxImageBytes.
[[nodiscard]] constexpr bool fits_image_budget(std::uint64_t width, std::uint64_t height) {
    return width != 0 && height != 0 && width <= kMaxImageBytes / kChannels / height;
}

}  // namespace zv::services::seal_image
