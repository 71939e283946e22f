#include "app/brand_icon.h"

#include "api/static_assets.h"

namespace zv::app {

namespace {
constexpr char kIconPath[] = "brand/icon-32.png";
}  // namespace

// The very bytes that the web interface serves as its icon.
std::span<const std::uint8_t> brand_icon_png() {
    const api::WebAsset* icon = api::embedded_asset(kIconPath);
    if (!icon) return {};
    return icon->data;
}

}  // namespace zv::app
