#include "app/server_task.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <exception>
#include <filesystem>
#include <future>
#include <thread>

#include "api/route_table.h"
#include "app/desktop_shell.h"
#include "app/startup.h"
#include "db/database.h"
#include "http/server.h"
#include "platform/platform.h"
#include "services/restore.h"

namespace zv::app {

std::string choose_bind_address(std::optional<std::string_view> lan_enabled,
                                std::optional<std::string_view> bind_addr) {
    if (lan_enabled == "false" || bind_addr == kLoopbackOnly) return kLoopbackOnly;
    return kAllInterfaces;
}

std::uint16_t fallback_port(std::uint16_t configured) {
    return static_cast<std::uint16_t>(configured + 1);
}

namespace {

// A setting's stored value; none when it is missing or cannot be read.
[[nodiscard]] std::optional<std::string> setting_or_none(db::Connection& conn,
                                                         std::string_view key) {
    auto value = db::read_setting(conn, key);
    return value ? std::move(*value) : std::nullopt;
}

[[nodiscard]] std::string bind_address_from_settings(db::Connection& conn) {
    auto const lan_enabled = setting_or_none(conn, "lan_enabled");
    auto const bind_addr = setting_or_none(conn, "bind_addr");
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

// The start's connection, kept for the work that follows the start, and the address to listen
// on.
struct OpenedDatabase {
    db::PooledConnection conn;
    std::string address;
};

// A staged restore goes in place while no connection can see the file; then the file is
// opened and brought to the current schema, the missing default settings are added and the
// address to listen on is read, all on the pool's first connection. The line to print when a
// step fails.
[[nodiscard]] Result<OpenedDatabase> open_database_of(const std::filesystem::path& data_dir,
                                                      db::Pool& pool) {
    if (auto staged = services::apply_staged_restore(data_dir); !staged)
        return fail(fmt::format("数据库初始化失败: {}", staged.error()));
    auto conn = pool.acquire();
    if (!conn) return fail(fmt::format("数据库初始化失败: {}", conn.error()));
    if (auto opened = db::prepare_database(**conn); !opened)
        return fail(fmt::format("数据库初始化失败: {}", opened.error()));
    if (auto defaults = db::insert_default_settings(**conn); !defaults)
        return fail(fmt::format("初始化默认设置失败: {}", defaults.error()));
    std::string address = bind_address_from_settings(**conn);
    return OpenedDatabase{std::move(*conn), std::move(address)};
}

// The program ends without closing its connections, which would have folded the write-ahead
// log into the file: what the last run wrote is folded in after the start, on a thread of its
// own and on the start's connection, so that the next start does not read it back from the log.
void fold_log_in_background(db::PooledConnection conn) {
    std::thread([conn = std::move(conn)]() mutable {
        if (auto folded = db::fold_write_ahead_log(*conn); !folded)
            spdlog::warn("整理数据库日志失败: {}", folded.error());
    }).detach();
}

// The browser is opened from a thread made while the database opens, so that making it is not
// on the way to the first accept; it opens nothing when no port was bound.
class BrowserAtStart {
public:
    BrowserAtStart() {
        std::thread([port = port_.get_future()]() mutable {
            if (auto const bound = port.get()) open_url(*bound, "/");
        }).detach();
    }
    ~BrowserAtStart() {
        if (!sent_) port_.set_value(std::nullopt);
    }
    BrowserAtStart(const BrowserAtStart&) = delete;
    BrowserAtStart& operator=(const BrowserAtStart&) = delete;

    void open_at(std::uint16_t port) {
        port_.set_value(port);
        sent_ = true;
    }

private:
    std::promise<std::optional<std::uint16_t>> port_;
    bool sent_ = false;
};

void run_server(std::shared_ptr<api::ServerConfig> config, platform::EventLoopProxy proxy,
                std::shared_ptr<db::Pool> pool, std::future<Result<std::string>> database) {
    BrowserAtStart browser;
    api::AppState state{std::move(proxy), config, pool, std::make_shared<api::TokenStore>(),
                        std::make_shared<api::DownloadMap>()};
    // Every connection is a descriptor: take all the system allows, and cap the connections
    // below it so that the database and the uploads always find one.
    auto options = api::build_server_options(state);
    options.max_connections = http::connection_cap_for(platform::raise_open_file_limit());
    http::Server server(std::move(options));

    auto opened = database.get();
    if (!opened) {
        print_error_line(opened.error());
        return;
    }
    spdlog::info("数据库就绪: {}", (config->data_dir / db::kDatabaseFileName).string());
    std::string const address = std::move(*opened);
    auto const port = bind_with_fallback(server, address, config->port.load());
    if (!port) return;

    config->port.store(*port);
    spdlog::info("HTTP 服务监听 {}:{}", address, *port);
    browser.open_at(*port);

    if (auto served = server.run(); !served)
        print_error_line(fmt::format("服务运行失败: {}", served.error()));
}

void run_server_thread(std::shared_ptr<api::ServerConfig> config, platform::EventLoopProxy proxy,
                       std::shared_ptr<db::Pool> pool, std::future<Result<std::string>> database) {
    // Whatever goes wrong here ends the server, never the process: the tray stays.
    try {
        run_server(std::move(config), std::move(proxy), std::move(pool), std::move(database));
    } catch (const std::exception& error) {
        print_error_line(fmt::format("服务线程异常结束: {}", error.what()));
    }
}

}  // namespace

void start_server(platform::EventLoopProxy proxy, std::shared_ptr<api::ServerConfig> config) {
    // No connection yet: the first one opens the file, after a staged restore is in place.
    auto pool = db::Pool::make(config->data_dir / db::kDatabaseFileName);
    std::promise<Result<std::string>> opened;
    std::thread(run_server_thread, config, std::move(proxy), pool, opened.get_future()).detach();
    try {
        auto database = open_database_of(config->data_dir, *pool);
        if (!database) {
            opened.set_value(Result<std::string>(fail(std::move(database).error())));
            return;
        }
        opened.set_value(std::move(database->address));
        fold_log_in_background(std::move(database->conn));
    } catch (const std::exception& error) {
        opened.set_value(
            Result<std::string>(fail(fmt::format("数据库初始化失败: {}", error.what()))));
    }
}

}  // namespace zv::app
