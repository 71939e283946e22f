#include "services/seal_image/print_size.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "services/seal_image/rgba_image.h"

namespace zv::services::seal_image {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kDotsPerInch = 600.0;

}  // namespace

double print_mm(std::optional<double> given) {
    if (!given) return kDefaultPrintMm;
    double const mm = std::isfinite(*given) ? *given : 0.0;
    return std::max(mm, kMinPrintMm);
}

std::uint32_t mm_to_px(double mm) {
    double const px = std::round(mm / kMmPerInch * kDotsPerInch);
    double const limit = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    if (!(px > 0.0)) return 0;
    return px >= limit ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(px);
}

bool print_size_allowed(std::uint32_t width_px, std::uint32_t height_px) {
    return width_px <= kMaxPrintSidePx && height_px <= kMaxPrintSidePx &&
           fits_image_budget(width_px, height_px);
}

}  // namespace zv::services::seal_image
