#include "app/tray_setup.h"

#include "app/brand_icon.h"
#include "services/seal_image/decode.h"
#include "util/app_error.h"

namespace zv::app {

namespace {
// Far above any icon.
constexpr std::uint32_t kMaxIconSide = 4096;
constexpr char kIconDecodeFailed[] = "图标解码失败";
constexpr char kIconSizeInvalid[] = "图标尺寸无效";
}  // namespace

std::vector<platform::TrayMenuEntry> tray_menu() {
    using platform::TrayMenuItem;
    using platform::TrayMenuSeparator;
    return {TrayMenuItem{"open", "打开主界面"},
            TrayMenuItem{"copy_lan", "复制局域网地址"},
            TrayMenuSeparator{},
            TrayMenuItem{"settings", "设置"},
            TrayMenuItem{"about", "关于"},
            TrayMenuSeparator{},
            TrayMenuItem{"quit", "退出"}};
}

Result<RgbaImage> decode_tray_icon(std::span<const std::uint8_t> png) {
    auto icon = services::seal_image::decode_png(
        std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (!icon) return fail(step_text(kIconDecodeFailed, icon.error()));
    if (icon->width() > kMaxIconSide || icon->height() > kMaxIconSide)
        return fail(kIconSizeInvalid);
    return icon;
}

Result<platform::TraySpec> tray_spec() {
    auto icon = decode_tray_icon(brand_icon_png());
    if (!icon) return fail(std::move(icon).error());
    return platform::TraySpec{std::move(*icon), kTrayTooltip, tray_menu()};
}

Result<std::unique_ptr<platform::Tray>> build_tray() {
    auto spec = tray_spec();
    if (!spec) return fail(std::move(spec).error());
    return platform::create_tray(*spec);
}

}  // namespace zv::app
