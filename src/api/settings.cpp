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
            return step_failed(kReadSettingFailed, kNotText);
        std::string key = stmt->column_text(0);
        settings[key] = services::listed_setting_text(key, stmt->column_text(1));
    }
    return http::ok_envelope(settings);
}

// The texts to store, in the body's order, up to the first refusal.
struct Prepared {
    Entries texts;
    // The access password came before any refusal: every login ends, as when it is stored.
    bool password_given = false;
    std::optional<AppError> refusal;
};

// Checks and hashes before the transaction, so that the write lock is not held while a
// password is hashed.
[[nodiscard]] Prepared prepare_entries(const Entries& entries) {
    Prepared prepared;
    for (auto const& [key, value] : entries) {
        if (auto refused = services::refuse_setting(key, value)) {
            prepared.refusal = bad_request(*refused);
            break;
        }
        auto text = services::stored_setting_text(key, value);
        if (!text) {
            prepared.refusal = step_failed(kSaveSettingFailed, text.error());
            break;
        }
        if (key == services::kAccessPasswordKey) prepared.password_given = true;
        prepared.texts.emplace_back(key, std::move(text).value());
    }
    return prepared;
}

// One transaction: a failed upsert leaves every setting as it was.
[[nodiscard]] std::optional<AppError> store_settings(db::Pool& pool, const Entries& texts) {
    auto conn = pool.acquire();
    if (!conn) return step_failed(kSaveSettingFailed, conn.error());
    auto tx = db::Transaction::begin(**conn);
    if (!tx) return step_failed(kSaveSettingFailed, tx.error());
    for (auto const& [key, text] : texts) {
        if (auto done = db::write_setting(**conn, key, text); !done)
            return step_failed(kSaveSettingFailed, done.error());
    }
    if (auto committed = tx->commit(); !committed)
        return step_failed(kSaveSettingFailed, committed.error());
    return std::nullopt;
}

Reply save_settings(const AppState& state, Context& ctx) {
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    http::BodyRecord const record(*body, "SettingsBody", ctx.request().body);
    auto entries = record.required_string_map("settings");
    if (!entries) return std::move(entries).error();

    auto const prepared = prepare_entries(*entries);
    auto const failure =
        prepared.refusal ? prepared.refusal : store_settings(*state.db, prepared.texts);
    if (prepared.password_given) state.tokens->clear();
    if (failure) return *failure;
    return http::ok_envelope(Json{{"saved", entries->size()}});
}

}  // namespace

http::RouteTable settings_routes(const AppState& state) {
    return {
        {.method = "GET",
         .path = "/api/settings",
         .handler = with_state(state, list_settings),
         .short_read = true},
        {.method = "PUT", .path = "/api/settings", .handler = with_state(state, save_settings)},
    };
}

}  // namespace zv::api
