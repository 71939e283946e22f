#include <string>

#include "api/route_table.h"
#include "http/uploads.h"
#include "util/text.h"

namespace zv::api {

namespace {

constexpr char kVersion[] = "0.1.41";
constexpr char kRunning[] = "running";

http::Reply health(http::Context&) {
    return http::ok_envelope({{"status", kRunning}, {"version", kVersion}});
}

http::Reply get_config(http::Context& ctx) {
    auto const& config = *ctx.state().config;
    return http::ok_envelope({
        {"data_dir", sanitize_utf8(config.data_dir.string())},
        {"port", config.port.load()},
    });
}

}  // namespace

http::RouteTable core_routes() {
    return {
        {.method = "GET", .path = "/api/health", .handler = health, .inline_handler = true},
        {.method = "GET", .path = "/api/config", .handler = get_config, .inline_handler = true},
        {.method = "GET", .path = "/uploads/*path", .handler = http::serve_upload},
    };
}

}  // namespace zv::api
