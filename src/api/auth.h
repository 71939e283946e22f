#pragma once
// The login guard and the cross-site check in front of it.

#include <optional>
#include <string>
#include <string_view>

#include "api/state.h"
#include "http/request.h"
#include "http/response.h"
#include "http/router.h"

namespace zv::api {

// The token of an Authorization header value: the text after the exact prefix "Bearer ",
// untrimmed; "" for any other form or for a value with other than visible ASCII, blanks
// and tabs.
[[nodiscard]] std::string bearer_token(std::string_view authorization);

// Whether a request needs a live token while an access password is set: what its route's
// access says; for a path no route takes, whether it lies under "/api/" or the uploads tree.
[[nodiscard]] http::Access access_of(const http::Request& request, const http::RouteMatch& match);

// While an access password is set, a request whose access is Login needs a live token.
// nullopt lets the request pass.
[[nodiscard]] std::optional<http::Response> auth_guard(const AppState& state,
                                                       const http::Request& request,
                                                       const http::RouteMatch& match);

// What every request passes before its handler: the cross-site refusal, then the login guard.
[[nodiscard]] std::optional<http::Response> request_layer(const AppState& state,
                                                          const http::Request& request,
                                                          const http::RouteMatch& match);

}  // namespace zv::api
