#pragma once
// The whole HTTP application: the route table of every group, the fallback and the guard.

#include "http/server.h"

namespace zv::api {

// Each API group contributes its rows; paths are full ("/api/...").
[[nodiscard]] http::RouteTable core_routes();       // health, config, uploads
[[nodiscard]] http::RouteTable auth_routes();       // login, login status
[[nodiscard]] http::RouteTable record_routes();     // companies, customers, products, set-default
[[nodiscard]] http::RouteTable history_routes();    // field history
[[nodiscard]] http::RouteTable logo_routes();       // company logo
[[nodiscard]] http::RouteTable deal_routes();       // deals, items
[[nodiscard]] http::RouteTable sequence_routes();   // numbering: sequences, next number, starts
[[nodiscard]] http::RouteTable document_routes();   // generation, documents
[[nodiscard]] http::RouteTable docx_routes();       // a stored document as a Word file
[[nodiscard]] http::RouteTable seal_routes();       // seals, bindings
[[nodiscard]] http::RouteTable enhance_routes();    // import, templates, label sets
[[nodiscard]] http::RouteTable import_routes();     // product import
[[nodiscard]] http::RouteTable settings_routes();   // settings list and save
[[nodiscard]] http::RouteTable backup_routes();     // backups and restore
[[nodiscard]] http::RouteTable autostart_routes();  // start at log-on
[[nodiscard]] http::RouteTable search_routes();     // global search
[[nodiscard]] http::RouteTable update_routes();     // update check, download, apply

// All routes, the fallback and the guard, ready for http::Server.
[[nodiscard]] http::ServerOptions build_router();

}  // namespace zv::api
