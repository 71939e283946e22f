#include "app/server_task.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <exception>
#include <thread>

#include "api/route_table.h"
#include "app/desktop_shell.h"
#include "app/startup.h"
#include "db/database.h"
#include "http/server.h"
#include "platform/platform.h"
#include "services/restore.h"

namespace zv::app {

namespace {

// A setting's stored value; none when it is missing or cannot be read.
[[nodiscard]] std::optional<std::string> setting_or_none(db::Pool& pool, std::string_view key) {
    auto value = db::read_setting(pool, key);
    return value ? std::move(*value) : std::nullopt;
}

[[nodiscard]] std::string bind_address_from_settings(db::Pool& pool) {
    auto const lan_enabled = setting_or_none(pool, "lan_enabled");
    auto const bind_addr = setting_or_none(pool, "bind_addr");
    return choose_bind_address(lan_enabled, bind_addr);
}

// The configured port, else the one after it; none when both are taken.
[[nodiscard]] std::optional<std::uint16_t> bind_with_fallback(http::Server& server,
                                                              const std::string& address,
                                                              std::uint16_t configured) {
    if (auto bound = server.bind(address, configured)) return *bound;
    auto const next = fallback_port(configured);
    spdlog::warn("端口 {} 被占用，改用 {}", configured, next);
    auto bound = server.bind(address, next);
    if (!bound) {
        print_error_line(fmt::format("备用端口也无法绑定: {}", bound.error()));
        return std::nullopt;
    }
    return *bound;
}

}  // namespace

std::string choose_bind_address(std::optional<std::string_view> lan_enabled,
                                std::optional<std::string_view> bind_addr) {
    if (lan_enabled == "false" || bind_addr == kLoopbackOnly) return kLoopbackOnly;
    return kAllInterfaces;
}

std::uint16_t fallback_port(std::uint16_t configured) {
    return static_cast<std::uint16_t>(configured + 1);
}

void run_server(std::shared_ptr<api::ServerConfig> config,
                std::optional<platform::EventLoopProxy> proxy) {
    // A restore staged by the last run goes in place while no connection can see the file.
    if (auto staged = services::apply_staged_restore(config->data_dir); !staged) {
        print_error_line(fmt::format("数据库初始化失败: {}", staged.error()));
        return;
    }
    auto pool = db::open_database(config->data_dir);
    if (!pool) {
        print_error_line(fmt::format("数据库初始化失败: {}", pool.error()));
        return;
    }
    spdlog::info("数据库就绪: {}", (config->data_dir / db::kDatabaseFileName).string());

    api::AppState state{std::move(proxy), config, *pool, std::make_shared<api::TokenStore>(),
                        std::make_shared<api::DownloadMap>()};

    if (auto defaults = db::insert_default_settings(**pool); !defaults) {
        print_error_line(fmt::format("初始化默认设置失败: {}", defaults.error()));
        return;
    }

    // Every connection is a descriptor: take all the system allows, and cap the connections
    // below it so that the database and the uploads always find one.
    auto options = api::build_server_options(state);
    options.max_connections = http::connection_cap_for(platform::raise_open_file_limit());
    http::Server server(std::move(options));
    auto const address = bind_address_from_settings(**pool);
    auto const port = bind_with_fallback(server, address, config->port.load());
    if (!port) return;

    config->port.store(*port);
    spdlog::info("HTTP 服务监听 {}:{}", address, *port);
    // Starting the opener holds the starting thread for a while (a vfork and an exec): that is
    // not this thread, whose next step is the first accept.
    std::thread([port = *port] { open_url(port, "/"); }).detach();

    if (auto served = server.run(); !served)
        print_error_line(fmt::format("服务运行失败: {}", served.error()));
}

void run_server_thread(platform::EventLoopProxy proxy, std::shared_ptr<api::ServerConfig> config) {
    // Whatever goes wrong here ends the server, never the process: the tray stays.
    try {
        run_server(std::move(config), std::move(proxy));
    } catch (const std::exception& error) {
        print_error_line(fmt::format("服务线程异常结束: {}", error.what()));
    }
}

}  // namespace zv::app
