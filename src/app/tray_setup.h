#pragma once
// The tray as this program shows it: icon, tooltip and menu.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "util/result.h"

namespace zv::app {

inline constexpr char kTrayTooltip[] = "赞塔沃罗 Zentavoro v0.1.41";

[[nodiscard]] std::vector<platform::TrayMenuEntry> tray_menu();

// The tray's icon from PNG bytes, decoded by the image pipeline's reader.
[[nodiscard]] Result<RgbaImage> decode_tray_icon(std::span<const std::uint8_t> png);

// The icon, tooltip and menu, or the text of what could not be made.
[[nodiscard]] Result<platform::TraySpec> tray_spec();

[[nodiscard]] Result<std::unique_ptr<platform::Tray>> build_tray();

}  // namespace zv::app
