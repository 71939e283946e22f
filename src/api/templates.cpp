// Colour templates and document label sets.

#include <fmt/format.h>

#include <string>
#include <utility>

#include "api/route_table.h"
#include "api/state.h"
#include "db/query.h"
#include "services/label_sets.h"
#include "util/json.h"
#include "util/text.h"

namespace zv::api {

namespace {

constexpr char kTemplatesSql[] = "SELECT * FROM templates ORDER BY id";

constexpr char kTemplatesFailed[] = "查询模板失败";
constexpr char kUnsupportedLanguage[] = "不支持的语言: {}";

// GET /api/templates
http::Reply list_templates(const AppState& state, http::Context&) {
    auto conn = state.db->acquire();
    if (!conn) return step_failed(kTemplatesFailed, conn.error());
    auto rows = db::query_rows(**conn, kTemplatesSql);
    if (!rows) return step_failed(kTemplatesFailed, rows.error());

    // A configuration text that does not parse is listed as stored, without `config`.
    for (auto& row : *rows) {
        auto it = row.find("config_json");
        if (it == row.end() || !it->is_string()) continue;
        if (auto config = parse_stored_json(it->get_ref<const std::string&>()))
            row["config"] = std::move(*config);
    }
    return http::ok_envelope(*rows);
}

// GET /api/i18n/:lang
http::Reply get_label_set(http::Context& ctx) {
    auto const lang = ascii_lower(ctx.path_text("lang"));
    auto set = services::label_set(lang);
    if (!set) return not_found(fmt::format(kUnsupportedLanguage, lang));
    return http::ok_envelope(*set);
}

}  // namespace

http::RouteTable template_routes(const AppState& state) {
    return {
        {.method = "GET",
         .path = "/api/templates",
         .handler = with_state(state, list_templates),
         .short_read = true},
        // Label sets are fixed tables: answered on the I/O thread.
        {.method = "GET",
         .path = "/api/i18n/:lang",
         .handler = get_label_set,
         .inline_handler = true},
    };
}

}  // namespace zv::api
