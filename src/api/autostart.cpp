// Autostart: the log-on entry is changed first and read back; the setting follows only once
// the entry says what was asked.

#include <string>

#include "api/route_table.h"
#include "api/state.h"
#include "db/database.h"
#include "http/body_record.h"
#include "platform/platform.h"
#include "services/settings_rules.h"
#include "util/app_error.h"

namespace zv::api {

namespace {

using http::Context;
using http::Reply;

constexpr char kAutostartFailed[] = "设置开机自启失败";
constexpr char kNotApplied[] = "自启项未按要求生效";
constexpr char kEnabledHint[] = "已启用开机自启";
constexpr char kDisabledHint[] = "已关闭开机自启";

// Changes the entry and reads it back: the answer reports what the system now holds.
[[nodiscard]] Status apply_autostart(bool enabled) {
    // A failed lookup is not reported here but becomes an empty path, so switching off, which
    // takes no path, can still go ahead.
    auto executable = platform::executable_path();
    std::filesystem::path const program = executable ? *executable : std::filesystem::path();
    auto changed =
        enabled ? platform::register_autostart(program) : platform::unregister_autostart();
    if (!changed) return changed;
    auto registered = platform::is_autostart_registered(program);
    if (!registered) return fail(std::move(registered).error());
    // Catches a change that reported success but did not take hold: asked for true and read back
    // false, the request fails and no setting is written.
    if (*registered != enabled) return fail(kNotApplied);
    return {};
}

// The choice is kept as the text "true" or "false". A failure to get a connection or to write is
// returned to the caller.
[[nodiscard]] Status store_choice(db::Pool& pool, bool enabled) {
    auto conn = pool.acquire();
    if (!conn) return fail(std::move(conn).error());
    return db::write_setting(**conn, services::kAutoStartKey, enabled ? "true" : "false");
}

Reply set_autostart(const AppState& state, Context& ctx) {
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    http::BodyRecord const record(*body, "AutoStartBody", ctx.request().body);
    auto enabled = record.required_bool("enabled");
    if (!enabled) return std::move(enabled).error();

    if (auto applied = apply_autostart(*enabled); !applied)
        return step_failed(kAutostartFailed, applied.error());
    // Reached only after the entry read back as asked. A failure here is answered as an error and
    // does not undo the change to the entry.
    if (auto stored = store_choice(*state.db, *enabled); !stored)
        return step_failed(kSaveSettingFailed, stored.error());
    // The requested value can stand for the system's state here, because apply_autostart has just
    // found the two equal.
    return http::ok_envelope(
        Json{{"enabled", *enabled}, {"hint", *enabled ? kEnabledHint : kDisabledHint}});
}

}  // namespace

http::RouteTable autostart_routes(const AppState& state) {
    return {
        {.method = "POST", .path = "/api/autostart", .handler = with_state(state, set_autostart)},
    };
}

}  // namespace zv::api
