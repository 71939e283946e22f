/*
 * Answers the health check and the config query, and serves stored uploads by path. core_routes
 * ties the three handlers to their paths. health and get_config are public and build small
 * envelopes from constants or from the state, while file requests go to http::serve_upload with a
 * fixed root.
 */
#include <string>

#include "api/route_table.h"
#include "http/uploads.h"
#include "services/upload_files.h"
#include "util/text.h"

namespace zv::api {

namespace {

constexpr char kVersion[] = "0.1.41";
constexpr char kRunning[] = "running";

http::Reply health(http::Context&) {
    return http::ok_envelope({{"status", kRunning}, {"version", kVersion}});
}

http::Reply get_config(const AppState& state, http::Context&) {
    auto const& config = *state.config;
    return http::ok_envelope({
        {"data_dir", sanitize_utf8(config.data_dir.string())},
        {"port", config.port.load()},
    });
}

}  // namespace

http::RouteTable core_routes(const AppState& state) {
    // The root is worked out once, when the table is built, and kept in the closure. A later
    // data_dir would not move it.
    auto serve_upload = [root = services::uploads_root(state.config->data_dir)](
                            http::Context& ctx) { return http::serve_upload(root, ctx); };
    return {
        {.method = "GET",
         .path = "/api/health",
         .handler = health,
         .access = http::Access::Public,
         .inline_handler = true},
        {.method = "GET",
         .path = "/api/config",
         .handler = with_state(state, get_config),
         .access = http::Access::Public,
         .inline_handler = true},
        {.method = "GET", .path = "/uploads/*path", .handler = serve_upload},
    };
}

}  // namespace zv::api
