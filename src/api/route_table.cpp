#include "api/route_table.h"

#include <array>
#include <iterator>

#include "api/auth.h"
#include "api/static_assets.h"

namespace zv::api {

namespace {

using RouteGroup = http::RouteTable (*)(const AppState&);

// Every group, in the order their rows are tried.
constexpr std::array<RouteGroup, 17> kGroups{
    core_routes,     record_routes,   history_routes, logo_routes,   deal_routes,
    sequence_routes, document_routes, docx_routes,    seal_routes,   template_routes,
    import_routes,   settings_routes, auth_routes,    backup_routes, autostart_routes,
    search_routes,   update_routes,
};

// A short read runs on an I/O thread: its database work takes that thread's own connection.
http::Handler on_thread_connection(const AppState& state, http::Handler handler) {
    return [pool = state.db, handler = std::move(handler)](http::Context& ctx) {
        db::ThreadConnectionScope const own(*pool);
        return handler(ctx);
    };
}

void append(http::RouteTable& all, http::RouteTable group) {
    all.insert(all.end(), std::make_move_iterator(group.begin()),
               std::make_move_iterator(group.end()));
}

}  // namespace

http::ServerOptions build_server_options(const AppState& state) {
    http::ServerOptions options;
    for (auto const group : kGroups) append(options.routes, group(state));
    for (auto& route : options.routes)
        if (route.short_read) route.handler = on_thread_connection(state, std::move(route.handler));
    options.fallback = serve_web_asset;
    options.fallback_inline = true;  // stored bytes only, nothing blocks
    // The guard's checks are in memory, or one short read on the I/O thread's own connection
    // when the request carries no live token: never worth a trip to the worker pool.
    options.guard = [state](const http::Request& request, const http::RouteMatch& match) {
        db::ThreadConnectionScope const own(*state.db);
        return request_layer(state, request, match);
    };
    options.guard_may_block = [](const http::Request&, const http::RouteMatch&) { return false; };
    return options;
}

}  // namespace zv::api
