#pragma once
// From millimetres on paper to pixels at 600 dots per inch, and the largest image we produce.

#include <cstdint>
#include <optional>

namespace zv::services::seal_image {

inline constexpr double kMinPrintMm = 4.0;
inline constexpr double kDefaultPrintMm = 40.0;
// No side of a produced image may exceed this, whatever its area.
inline constexpr std::uint32_t kMaxPrintSidePx = 20000;

// The given size raised to at least 4 mm (a non-finite value counts as 0), or 40 mm.
[[nodiscard]] double print_mm(std::optional<double> given);

// round(mm / 25.4 * 600), half away from zero, limited to 0..4294967295.
[[nodiscard]] std::uint32_t mm_to_px(double mm);

// Whether a width x height image may be produced: each side at most 20000 px and the RGBA
// image within the image budget.
[[nodiscard]] bool print_size_allowed(std::uint32_t width_px, std::uint32_t height_px);

}  // namespace zv::services::seal_image
