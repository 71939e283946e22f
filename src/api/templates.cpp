// Colour templates and document label sets.

#include <fmt/format.h>

#include <string>
#include <utility>

#include "api/route_table.h"
#include "app/app_state.h"
#include "db/repository.h"
#include "services/label_sets.h"
#include "util/text.h"

namespace zv::api {

namespace {

constexpr char kTemplatesSql[] = "SELECT * FROM templates ORDER BY id";

constexpr char kTemplatesFailed[] = "查询模板失败: {}";
constexpr char kUnsupportedLanguage[] = "不支持的语言: {}";

AppError templates_failed(std::string_view detail) {
    return internal_error(fmt::format(kTemplatesFailed, detail));
}

// GET /api/templates
http::Reply list_templates(http::Context& ctx) {
    auto conn = ctx.state().db->acquire();
    if (!conn) return templates_failed(conn.error());
    auto stmt = (*conn)->prepare_cached(kTemplatesSql);
    if (!stmt) return templates_failed(stmt.error());
    auto rows = db::rows_to_json(*stmt);
    if (!rows) return templates_failed(rows.error());

    // A configuration text that does not parse is listed as stored, without `config`.
    for (auto& row : *rows) {
        auto it = row.find("config_json");
        if (it == row.end() || !it->is_string()) continue;
        auto config = nlohmann::json::parse(it->get_ref<const std::string&>(), nullptr, false);
        if (!config.is_discarded()) row["config"] = std::move(config);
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

http::RouteTable enhance_routes() {
    return {
        {"GET", "/api/templates", list_templates},
        // Label sets are fixed tables: answered on the I/O thread.
        {"GET", "/api/i18n/:lang", get_label_set, http::kJsonBodyLimit, true},
    };
}

}  // namespace zv::api
