// Settings: the list of every stored pair with the access password masked, and the save of
// pairs from the fixed list of writable keys.

#include <string>
#include <utility>
#include <vector>

#include "api/route_table.h"
#include "api/state.h"
#include "db/database.h"
#include "http/body_record.h"
#include "services/settings_rules.h"
#include "util/app_error.h"

namespace zv::api {

namespace {

using http::Context;
using http::Reply;
using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr char kListFailed[] = "查询设置失败";
constexpr char kReadFailed[] = "读取设置失败";
constexpr char kSaveFailed[] = "保存设置失败";
constexpr char kNotText[] = "设置的键或值不是文本";

constexpr char kListSql[] = "SELECT key, value FROM settings ORDER BY key";

Reply list_settings(const AppState& state, Context&) {
    auto conn = state.db->acquire();
    if (!conn) return step_failed(kListFailed, conn.error());
    auto stmt = (**conn).prepare_cached(kListSql);
    if (!stmt) return step_failed(kListFailed, stmt.error());

    Json settings = Json::object();
    while (true) {
        auto row = stmt->step();
        if (!row) return step_failed(kListFailed, row.error());
        if (!*row) break;
        if (stmt->column_type(0) != SQLITE_TEXT || stmt->column_type(1) != SQLITE_TEXT)
            return step_failed(kReadFailed, kNotText);
        std::string key = stmt->column_text(0);
        settings[key] = services::listed_setting_text(key, stmt->column_text(1));
    }
    return http::ok_envelope(settings);
}

struct Stored {
    // The access password's upsert ran, even when a later entry then undid the request.
    bool password_reached = false;
    std::optional<AppError> refusal;
};

[[nodiscard]] std::optional<AppError> store_entry(db::Connection& conn, const std::string& key,
                                                  const std::string& value) {
    if (auto refused = services::refuse_setting(key, value)) return bad_request(*refused);
    auto text = services::stored_setting_text(key, value);
    if (!text) return step_failed(kSaveFailed, text.error());
    if (auto done = db::write_setting(conn, key, *text); !done)
        return step_failed(kSaveFailed, done.error());
    return std::nullopt;
}

// One transaction: a refused key or a failed upsert leaves every setting as it was.
[[nodiscard]] Stored store_settings(db::Connection& conn, const Entries& entries) {
    Stored stored;
    auto tx = db::Transaction::begin(conn);
    if (!tx) {
        stored.refusal = step_failed(kSaveFailed, tx.error());
        return stored;
    }
    for (auto const& [key, value] : entries) {
        stored.refusal = store_entry(conn, key, value);
        if (stored.refusal) return stored;
        if (key == services::kAccessPasswordKey) stored.password_reached = true;
    }
    if (auto committed = tx->commit(); !committed)
        stored.refusal = step_failed(kSaveFailed, committed.error());
    return stored;
}

Reply save_settings(const AppState& state, Context& ctx) {
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    http::BodyRecord const record(*body, "SettingsBody", ctx.request().body);
    auto entries = record.required_string_map("settings");
    if (!entries) return std::move(entries).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kSaveFailed, conn.error());
    auto const stored = store_settings(**conn, *entries);
    // Every browser logs in again once a new password was given, whatever came after it.
    if (stored.password_reached) state.tokens->clear();
    if (stored.refusal) return *stored.refusal;
    return http::ok_envelope(Json{{"saved", entries->size()}});
}

}  // namespace

http::RouteTable settings_routes(const AppState& state) {
    return {
        {.method = "GET", .path = "/api/settings", .handler = with_state(state, list_settings)},
        {.method = "PUT", .path = "/api/settings", .handler = with_state(state, save_settings)},
    };
}

}  // namespace zv::api
