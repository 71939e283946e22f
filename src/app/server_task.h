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

// Starts the server on a thread of its own and opens the database on the calling thread
// meanwhile: a new thread takes a while to run, and making the server needs no database, so
// the two overlap. Returns once the database is open (or failed to open; the server thread
// then writes the failure to standard error and ends). The configuration's port becomes the
// port in use once the listener is bound.
void start_server(platform::EventLoopProxy proxy, std::shared_ptr<api::ServerConfig> config);

}  // namespace zv::app
