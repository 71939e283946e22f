#include "app/desktop_shell.h"

#include <spdlog/spdlog.h>

namespace zv::app {

namespace {

constexpr char kMenuOpen[] = "open";
constexpr char kMenuCopyLan[] = "copy_lan";
constexpr char kMenuSettings[] = "settings";
constexpr char kMenuAbout[] = "about";
constexpr char kMenuQuit[] = "quit";

constexpr char kHomePath[] = "/";
constexpr char kSettingsPath[] = "/settings";
constexpr char kAboutPath[] = "/settings?about=1";

[[nodiscard]] std::string local_address(std::uint16_t port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void handle_menu(const platform::MenuEvent& menu, platform::LoopTarget& target, const Shell& shell,
                 std::uint16_t port) {
    if (menu.id == kMenuOpen) {
        shell.open_url(port, kHomePath);
    } else if (menu.id == kMenuCopyLan) {
        shell.copy_lan_address(port);
    } else if (menu.id == kMenuSettings) {
        shell.open_url(port, kSettingsPath);
    } else if (menu.id == kMenuAbout) {
        shell.open_url(port, kAboutPath);
    } else if (menu.id == kMenuQuit) {
        spdlog::info("托盘退出");
        target.exit();
    }
}

// Only the release of a left click opens the page; the menu is the tray host's own response.
[[nodiscard]] bool is_left_release(const platform::TrayIconEvent& event) {
    return event.kind == platform::TrayIconEvent::Kind::Click &&
           event.button == platform::MouseButton::Left && event.state == platform::ButtonState::Up;
}

void handle_user_event(const platform::UserEvent& event, platform::LoopTarget& target,
                       const Shell& shell) {
    std::uint16_t const port = shell.config->port.load();
    if (auto const* menu = std::get_if<platform::MenuEvent>(&event)) {
        handle_menu(*menu, target, shell, port);
    } else if (auto const* tray = std::get_if<platform::TrayEvent>(&event)) {
        if (is_left_release(tray->event)) shell.open_url(port, kHomePath);
    } else if (std::holds_alternative<platform::UpdateExit>(event)) {
        spdlog::info("在线更新：进程退出，等待替换脚本接管");
        target.exit();
    }
}

}  // namespace

Shell make_shell(std::shared_ptr<const api::ServerConfig> config) {
    return Shell{std::move(config), open_url, copy_lan_address};
}

void handle_event(const platform::LoopEvent& event, platform::LoopTarget& target,
                  const Shell& shell) {
    target.wait_for_events();
    if (auto const* user = std::get_if<platform::UserEvent>(&event)) {
        handle_user_event(*user, target, shell);
    } else {
        spdlog::info("服务关闭");
    }
}

void forward_menu_event(const platform::EventLoopProxy& proxy, const platform::MenuEvent& event) {
    (void)proxy.post(platform::MenuEvent{event.id});
}

void forward_tray_event(const platform::EventLoopProxy& proxy,
                        const platform::TrayIconEvent& event) {
    (void)proxy.post(platform::TrayEvent{event});
}

void install_forwarders(const platform::EventLoopProxy& proxy) {
    platform::set_menu_event_handler(
        [proxy](const platform::MenuEvent& event) { forward_menu_event(proxy, event); });
    platform::set_tray_event_handler(
        [proxy](const platform::TrayIconEvent& event) { forward_tray_event(proxy, event); });
}

void open_url(std::uint16_t port, const std::string& path) {
    platform::open_in_browser(local_address(port, path));
}

void copy_lan_address(std::uint16_t port) {
    auto const address =
        "http://" + platform::outgoing_lan_ipv4() + ":" + std::to_string(port) + "/";
    if (auto copied = platform::copy_to_clipboard(address); copied) {
        spdlog::info("已复制局域网地址: {}", address);
    } else {
        spdlog::warn("复制局域网地址失败: {}", copied.error());
    }
}

}  // namespace zv::app
