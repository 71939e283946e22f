#include "api/route_table.h"

#include <iterator>

#include "api/auth.h"
#include "api/static_assets.h"

namespace zv::api {

namespace {

void append(http::RouteTable& all, http::RouteTable group) {
    all.insert(all.end(), std::make_move_iterator(group.begin()),
               std::make_move_iterator(group.end()));
}

}  // namespace

http::ServerOptions build_router() {
    http::ServerOptions options;
    append(options.routes, core_routes());
    append(options.routes, record_routes());
    append(options.routes, history_routes());
    append(options.routes, logo_routes());
    append(options.routes, deal_routes());
    append(options.routes, sequence_routes());
    append(options.routes, document_routes());
    append(options.routes, docx_routes());
    append(options.routes, seal_routes());
    append(options.routes, enhance_routes());
    append(options.routes, import_routes());
    append(options.routes, auth_routes());
    append(options.routes, search_routes());
    options.fallback = serve_web_asset;
    options.fallback_inline = true;  // stored bytes only, nothing blocks
    options.guard = request_layer;
    options.guard_may_block = request_layer_may_block;
    return options;
}

}  // namespace zv::api
