#pragma once
// PNG bytes to RGBA pixels.

#include <cstdint>
#include <span>

#include "platform/platform.h"
#include "util/result.h"

namespace zv::app {

[[nodiscard]] Result<platform::RgbaImage> decode_png_rgba(std::span<const std::uint8_t> png);

}  // namespace zv::app
