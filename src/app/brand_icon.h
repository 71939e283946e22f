#pragma once
// The program's 32 by 32 icon as PNG bytes: the tray shows it, the web interface serves it.

#include <cstdint>
#include <span>

namespace zv::app {

[[nodiscard]] std::span<const std::uint8_t> brand_icon_png();

}  // namespace zv::app
