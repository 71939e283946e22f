#pragma once
// The login guard, the cross-site check in front of it, and the reader of one setting.

#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "db/pool.h"
#include "http/request.h"
#include "http/response.h"
#include "util/result.h"

namespace zv::api {

// The setting's text, "" when the row is missing, or the database error.
[[nodiscard]] Result<std::string> get_setting(db::Pool& pool, std::string_view key);

// The token of an Authorization header value: the text after the exact prefix "Bearer ",
// untrimmed; "" for any other form or for a value with other than visible ASCII, blanks
// and tabs.
[[nodiscard]] std::string bearer_token(std::string_view authorization);

// While an access password is set, every "/api/" path but the public ones, and the uploads
// tree, need a live token. nullopt lets the request pass.
[[nodiscard]] std::optional<http::Response> auth_guard(const app::AppState& state,
                                                       const http::Request& request);

// What every request passes before routing: the cross-site refusal, then the login guard.
[[nodiscard]] std::optional<http::Response> request_layer(const app::AppState& state,
                                                          const http::Request& request);
// Whether request_layer reads the database for this request (it then runs off the I/O threads).
[[nodiscard]] bool request_layer_may_block(const http::Request& request);

}  // namespace zv::api
