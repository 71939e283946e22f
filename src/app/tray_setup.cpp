#include "app/tray_setup.h"

#include "app/brand_icon.h"
#include "app/png_decode.h"

namespace zv::app {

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

Result<platform::TraySpec> tray_spec() {
    auto icon = decode_png_rgba(brand_icon_png());
    if (!icon) return fail(std::move(icon).error());
    return platform::TraySpec{std::move(*icon), kTrayTooltip, tray_menu()};
}

Result<std::unique_ptr<platform::Tray>> build_tray() {
    auto spec = tray_spec();
    if (!spec) return fail(std::move(spec).error());
    return platform::create_tray(*spec);
}

}  // namespace zv::app
