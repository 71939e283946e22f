#pragma once
// The desktop shell: what the tray's menu and icon do, carried out on the event loop.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "api/server_config.h"
#include "platform/delayed_exit.h"
#include "platform/event_loop.h"
#include "platform/platform.h"

namespace zv::app {

using platform::delayed_update_exit;
using platform::kUpdateExitDelay;

// What handle_event acts on. The configuration's port is the configured one until the server
// has bound and the one in use from then on, so every action reaches this program's server.
struct Shell {
    std::shared_ptr<const api::ServerConfig> config;
    std::function<void(std::uint16_t port, const std::string& path)> open_url;
    std::function<void(std::uint16_t port)> copy_lan_address;
};

// A shell whose actions are the real browser and clipboard.
[[nodiscard]] Shell make_shell(std::shared_ptr<const api::ServerConfig> config);

// The loop's handler for every event.
void handle_event(const platform::LoopEvent& event, platform::LoopTarget& target,
                  const Shell& shell);

// The tray platform's handlers post into the loop; a loop that has ended loses them.
void forward_menu_event(const platform::EventLoopProxy& proxy, const platform::MenuEvent& event);
void forward_tray_event(const platform::EventLoopProxy& proxy,
                        const platform::TrayIconEvent& event);
void install_forwarders(const platform::EventLoopProxy& proxy);

// Opens "http://127.0.0.1:<port><path>" in the default browser; never waits.
void open_url(std::uint16_t port, const std::string& path);

// Puts "http://<LAN address>:<port>/" on the clipboard and logs the outcome.
void copy_lan_address(std::uint16_t port);

}  // namespace zv::app
