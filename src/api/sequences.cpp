// Numbering routes: the sequence list, the preview of a next number, the start values.
// Every failure here is answered with 400, database failures included.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/route_table.h"
#include "api/state.h"
#include "http/body_record.h"
#include "services/sequence.h"
#include "util/text.h"

namespace zv::api {

namespace {

// The answer of both start-value routes: the list as it stands after the change.
http::Reply answer_sequence_list(db::Pool& pool) {
    // The list is read from the database on each call, so a caller that has just saved gets the
    // new values without building them itself.
    auto list = services::list_sequences(pool);
    if (!list) return bad_request(std::move(list).error());
    return http::ok_envelope(*list);
}

// Shared by both start-value routes: a type limits the change to one sequence, and nullopt stands
// for all of them. The body is checked completely before the service is called, so a bad one
// changes nothing.
http::Reply set_start(const AppState& state, http::Context& ctx,
                      std::optional<std::string_view> sequence_type) {
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    http::BodyRecord record(*body, "StartBody", ctx.request().body);
    if (auto is_object = record.expect_object(); !is_object) return std::move(is_object.error());
    auto start_value = record.required_i64("start_value");
    if (!start_value) return std::move(start_value).error();

    auto& pool = *state.db;
    // Only the presence and integer form of the number are checked above; a refusal by the service
    // comes back as its own message.
    if (auto saved = services::set_start_value(pool, sequence_type, *start_value); !saved)
        return bad_request(std::move(saved.error()));
    return answer_sequence_list(pool);
}

// GET /api/sequences/config
http::Reply get_sequence_config(const AppState& state, http::Context&) {
    return answer_sequence_list(*state.db);
}

// GET /api/sequences/next/:type
http::Reply preview_next_doc_no(const AppState& state, http::Context& ctx) {
    // The type is uppercased before use, so "pi" and "PI" ask for the same sequence, and the
    // answer carries the uppercase form.
    auto const type = ascii_upper(ctx.path_text("type"));
    auto next = services::preview_doc_no(*state.db, type);
    if (!next) return bad_request(std::move(next).error());

    auto answer = nlohmann::json::object();
    answer["next"] = std::move(*next);
    answer["type"] = type;
    return http::ok_envelope(answer);
}

// PUT /api/sequences/start-all
http::Reply set_all_sequence_starts(const AppState& state, http::Context& ctx) {
    return set_start(state, ctx, std::nullopt);
}

// PUT /api/sequences/:type/start
http::Reply set_sequence_start(const AppState& state, http::Context& ctx) {
    // set_start receives a view of this string, so it must be a named local that lives until the
    // call returns.
    auto const type = ascii_upper(ctx.path_text("type"));
    return set_start(state, ctx, type);
}

}  // namespace

// The paths cannot be confused: "start-all" has one segment after "sequences", while ":type/start"
// has two, and the other two routes answer GET only.
http::RouteTable sequence_routes(const AppState& state) {
    return {
        {.method = "GET",
         .path = "/api/sequences/next/:type",
         .handler = with_state(state, preview_next_doc_no),
         .short_read = true},
        {.method = "GET",
         .path = "/api/sequences/config",
         .handler = with_state(state, get_sequence_config),
         .short_read = true},
        {.method = "PUT",
         .path = "/api/sequences/start-all",
         .handler = with_state(state, set_all_sequence_starts)},
        {.method = "PUT",
         .path = "/api/sequences/:type/start",
         .handler = with_state(state, set_sequence_start)},
    };
}

}  // namespace zv::api
