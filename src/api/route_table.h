#pragma once
// The whole HTTP application: the route table of every group, the fallback and the guard.

#include <utility>

#include "api/state.h"
#include "http/server.h"

namespace zv::api {

// A handler that reads the state beside the request.
template <class F>
[[nodiscard]] http::Handler with_state(const AppState& state, F handler) {
    return [state, handler = std::move(handler)](http::Context& ctx) -> http::Reply {
        return handler(state, ctx);
    };
}

// Each API group contributes its rows; paths are full ("/api/...").
[[nodiscard]] http::RouteTable core_routes(const AppState& state);  // health, config, uploads
[[nodiscard]] http::RouteTable auth_routes(const AppState& state);  // login, login status
[[nodiscard]] http::RouteTable record_routes(
    const AppState& state);  // companies, customers, products
[[nodiscard]] http::RouteTable history_routes(const AppState& state);   // field history
[[nodiscard]] http::RouteTable logo_routes(const AppState& state);      // company logo
[[nodiscard]] http::RouteTable deal_routes(const AppState& state);      // deals, items
[[nodiscard]] http::RouteTable sequence_routes(const AppState& state);  // numbering
[[nodiscard]] http::RouteTable document_routes(const AppState& state);  // generation, documents
[[nodiscard]] http::RouteTable docx_routes(const AppState& state);      // a document as a Word file
[[nodiscard]] http::RouteTable seal_routes(const AppState& state);      // seals, bindings
[[nodiscard]] http::RouteTable template_routes(const AppState& state);  // templates, label sets
[[nodiscard]] http::RouteTable import_routes(const AppState& state);    // product import
[[nodiscard]] http::RouteTable settings_routes(const AppState& state);  // settings list, save
[[nodiscard]] http::RouteTable backup_routes(const AppState& state);    // backups, restore
[[nodiscard]] http::RouteTable autostart_routes(const AppState& state);  // start at log-on
[[nodiscard]] http::RouteTable search_routes(const AppState& state);     // global search
[[nodiscard]] http::RouteTable update_routes(const AppState& state);     // check, download, apply

// All routes, the fallback and the guard over the state, ready for http::Server.
[[nodiscard]] http::ServerOptions build_server_options(const AppState& state);

}  // namespace zv::api
