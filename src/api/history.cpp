// Field history: values typed into free-text fields, remembered per field key and offered
// back as suggestions, the most used first.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "api/route_table.h"
#include "api/state.h"
#include "db/query.h"
#include "http/body_record.h"
#include "services/text_case.h"
#include "util/app_error.h"
#include "util/text.h"

namespace zv::api {

namespace {

// Names of the steps that a 500 answer reports.
constexpr char kRecordFailed[] = "记录历史失败";
constexpr char kSuggestFailed[] = "查询历史失败";

using http::Context;
using http::Reply;

// Both limits count bytes, not characters. A Chinese character takes three bytes in UTF-8, so 64
// bytes hold 21 of them and 200 bytes hold 66.
constexpr std::size_t kMaxFieldBytes = 64;
constexpr std::size_t kMaxValueBytes = 200;
constexpr std::int64_t kDefaultLimit = 8;
constexpr std::int64_t kMinLimit = 1;
constexpr std::int64_t kMaxLimit = 30;
constexpr char kInvalidField[] = "字段名无效";

// A new pair starts at use_count 1 and each repeat adds 1 to the stored row. SQLite accepts this
// conflict target only if a unique index or primary key covers (field_key, value).
constexpr char kUpsertSql[] =
    "INSERT INTO field_history (field_key, value, use_count, updated_at) VALUES (?1, ?2, 1, "
    "strftime('%Y-%m-%dT%H:%M:%fZ','now')) ON CONFLICT(field_key, value) DO UPDATE SET "
    "use_count = use_count + 1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now')";
// instr looks for the needle as plain text, so % and _ typed by a user have no special meaning, as
// they would with LIKE.
constexpr char kMatchingSql[] =
    "SELECT value, use_count FROM field_history WHERE field_key = ?1 AND instr(lower(value), ?2) "
    "> 0 ORDER BY use_count DESC, updated_at DESC LIMIT ?3";
// Keeps the same order as kMatchingSql, but the limit is ?2 here and ?3 there, so the bound
// arguments differ.
constexpr char kAllSql[] =
    "SELECT value, use_count FROM field_history WHERE field_key = ?1 ORDER BY use_count DESC, "
    "updated_at DESC LIMIT ?2";

// A list of texts that must be present: absent and null are refused like any misfit.
Result<std::vector<std::string>, http::Response> required_string_list(
    const http::BodyRecord& record, std::string_view key) {
    // This check is what makes the double dereference below valid: optional_string_list alone
    // would let an absent list through as an empty optional.
    if (auto is_list = record.required_array(key); !is_list)
        return fail(std::move(is_list).error());
    auto list = record.optional_string_list(key);
    if (!list) return fail(std::move(list).error());
    return std::move(**list);
}

bool within_bytes(std::string_view text, std::size_t max_bytes) {
    return !text.empty() && text.size() <= max_bytes;
}

// Each value is its own statement: what was recorded before a failure stays recorded.
Reply record_history(const AppState& state, Context& ctx) {
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    http::BodyRecord const record(*body, "RecordBody", ctx.request().body);
    if (auto is_object = record.expect_object(); !is_object) return std::move(is_object).error();
    auto field = record.required_string("field");
    if (!field) return std::move(field).error();
    auto values = required_string_list(record, "values");
    if (!values) return std::move(values).error();

    // key is a view into the text held by field, so field has to outlive it. The trimmed form is
    // what gets measured and stored.
    std::string_view const key = trim_unicode(*field);
    if (!within_bytes(key, kMaxFieldBytes)) return bad_request(kInvalidField);

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kRecordFailed, conn.error());
    std::int64_t recorded = 0;
    for (auto const& raw : *values) {
        std::string_view const value = trim_unicode(raw);
        // An unusable value is skipped, whereas an unusable field name refuses the whole request.
        // For ["kg", " ", "kg"] the blank is passed over, recorded is 2 and the use_count of "kg"
        // grows by 2.
        if (!within_bytes(value, kMaxValueBytes)) continue;
        if (auto done = db::execute(**conn, kUpsertSql, key, value); !done)
            return step_failed(kRecordFailed, done.error());
        ++recorded;
    }
    return http::ok_envelope(Json{{"recorded", recorded}});
}

// SQLite can store a value of another type than its column declares, so both types are checked for
// each row. A misfit makes the caller fail the whole answer instead of dropping the row.
Result<Json> suggestion_of_row(const db::Statement& stmt) {
    if (stmt.column_type(0) != SQLITE_TEXT || stmt.column_type(1) != SQLITE_INTEGER)
        return fail("a row does not read as (text, integer)");
    return Json{{"use_count", stmt.column_i64(1)}, {"value", stmt.column_text(0)}};
}

Reply suggest_history(const AppState& state, Context& ctx) {
    std::string const key = ctx.path_text("field");
    auto q = ctx.query_text("q");
    if (!q) return std::move(q).error();
    auto limit = ctx.query_i64("limit");
    if (!limit) return std::move(limit).error();

    // Without a limit 8 rows are asked for; 0 or -5 becomes 1, and 100 becomes 30. The lower bound
    // matters because SQLite reads a negative LIMIT as no limit at all.
    std::int64_t const max_rows = std::clamp(limit->value_or(kDefaultLimit), kMinLimit, kMaxLimit);
    // An absent q and a blank one both give an empty needle, which selects the statement without
    // the text condition.
    std::string const needle = services::unicode_lower(trim_unicode(q->value_or("")));

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kSuggestFailed, conn.error());
    auto stmt = needle.empty() ? db::bound(**conn, kAllSql, key, max_rows)
                               : db::bound(**conn, kMatchingSql, key, needle, max_rows);
    if (!stmt) return step_failed(kSuggestFailed, stmt.error());

    Json suggestions = Json::array();
    // step() has three outcomes: an error, the end of the rows, or a row to read. An error part
    // way discards the suggestions gathered so far, so a short list is not passed off as complete.
    while (true) {
        auto row = stmt->step();
        if (!row) return step_failed(kSuggestFailed, row.error());
        if (!*row) break;
        auto suggestion = suggestion_of_row(*stmt);
        if (!suggestion) return step_failed(kSuggestFailed, suggestion.error());
        suggestions.push_back(std::move(suggestion).value());
    }
    return http::ok_envelope(suggestions);
}

}  // namespace

// Recording takes the field name from the body, while suggesting takes it from the path.
http::RouteTable history_routes(const AppState& state) {
    return {
        {.method = "POST", .path = "/api/history", .handler = with_state(state, record_history)},
        {.method = "GET",
         .path = "/api/history/:field",
         .handler = with_state(state, suggest_history),
         .short_read = true},
    };
}

}  // namespace zv::api
