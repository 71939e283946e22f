#pragma once
// Tiny PNG files of huge white images (one bit per pixel, deflated to almost nothing), the
// kind of file whose decoded size is a thousand times its own.

#include <cstdint>
#include <string>

namespace zv::test {

[[nodiscard]] std::string blank_png(std::uint32_t width, std::uint32_t height);

}  // namespace zv::test
