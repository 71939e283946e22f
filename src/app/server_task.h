#pragma once
// The server task: database, state, router, listener with one fallback port, then serving.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/server_config.h"
#include "platform/event_loop.h"

namespace zv::app {

inline constexpr char kAllInterfaces[] = "0.0.0.0";
inline constexpr char kLoopbackOnly[] = "127.0.0.1";

// 127.0.0.1 when local-network access was switched off or the bind address says so.
[[nodiscard]] std::string choose_bind_address(std::optional<std::string_view> lan_enabled,
                                              std::optional<std::string_view> bind_addr);

// The port tried after the configured one; 65535 wraps to 0, where the system picks one.
[[nodiscard]] std::uint16_t fallback_port(std::uint16_t configured);

// Returns only after a fatal failure, written to standard error first. The configuration's
// port becomes the port in use once the listener is bound.
void run_server(std::shared_ptr<api::ServerConfig> config,
                std::optional<platform::EventLoopProxy> proxy);

// The server thread's body.
void run_server_thread(platform::EventLoopProxy proxy, std::shared_ptr<api::ServerConfig> config);

}  // namespace zv::app
