#include "api/auth.h"

#include <algorithm>
#include <boost/beast/core/string.hpp>

#include "api/route_table.h"
#include "db/database.h"
#include "db/query.h"
#include "http/body_record.h"
#include "http/cross_site.h"
#include "util/password.h"
#include "util/uuid.h"

namespace zv::api {

namespace {

constexpr std::string_view kApiPrefix = "/api/";
constexpr std::string_view kUploadsPrefix = "/uploads/";
constexpr std::string_view kBearerPrefix = "Bearer ";
constexpr std::string_view kTokenCookie = "corvath_token";
// The cookie goes only to the uploads tree, where images cannot send a header.
constexpr char kTokenCookieAttributes[] = "; Path=/uploads; HttpOnly; SameSite=Strict; Max-Age=";

constexpr char kPasswordKey[] = "access_password";
// Replaces a password kept as plain text by an earlier version, unless it changed meanwhile.
constexpr char kUpgradePassword[] = "UPDATE settings SET value = ?1 WHERE key = ?2 AND value = ?3";

constexpr char kLoginRequired[] = "需要登录";
constexpr char kWrongPassword[] = "密码错误";
constexpr char kCrossSiteRefused[] = "跨站请求被拒绝";
// Password checks (Argon2id, tens of megabytes each) at most this many at once, on threads of
// their own.
constexpr std::size_t kPasswordChecksAtOnce = 2;
constexpr unsigned kUnauthorized = 401;
constexpr unsigned kForbidden = 403;

// Without a route, a path is guarded by where it lies.
http::Access access_by_prefix(std::string_view path) {
    bool const guarded = path.starts_with(kApiPrefix) || path.starts_with(kUploadsPrefix);
    return guarded ? http::Access::Login : http::Access::Public;
}

// The value of the cookie `name` in the request's Cookie headers, "" when absent.
std::string cookie_value(const http::Request& request, std::string_view name) {
    for (auto const& [key, value] : request.headers) {
        if (!boost::beast::iequals(key, "Cookie")) continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            auto const semicolon = rest.find(';');
            std::string_view pair = rest.substr(0, semicolon);
            rest = semicolon == std::string_view::npos ? std::string_view()
                                                       : rest.substr(semicolon + 1);
            while (pair.starts_with(' ')) pair.remove_prefix(1);
            auto const eq = pair.find('=');
            if (eq != std::string_view::npos && pair.substr(0, eq) == name)
                return std::string(pair.substr(eq + 1));
        }
    }
    return {};
}

bool has_live_token(const AppState& state, const http::Request& request) {
    auto const now = TokenStore::Clock::now();
    if (state.tokens->is_live(bearer_token(request.header("Authorization")), now)) return true;
    if (!request.path.starts_with(kUploadsPrefix)) return false;
    std::string const cookie = cookie_value(request, kTokenCookie);
    return !cookie.empty() && state.tokens->is_live(cookie, now);
}

// The access password as stored, "" when none is set (or its row is missing).
Result<std::string> stored_password(db::Pool& pool) {
    auto stored = db::read_setting(pool, kPasswordKey);
    if (!stored) return fail(std::move(stored).error());
    return stored->value_or(std::string());
}

// A stored plain-text password is replaced by its hash; failing that, the next login retries.
void upgrade_legacy_password(db::Pool& pool, const std::string& stored,
                             const std::string& password) {
    auto hash = hash_password(password);
    if (!hash) return;
    auto conn = pool.acquire();
    if (!conn) return;
    (void)db::execute(**conn, kUpgradePassword, *hash, kPasswordKey, stored);
}

http::Reply login(const AppState& state, http::Context& ctx) {
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    http::BodyRecord const record(*body, "LoginBody", ctx.request().body);
    auto password = record.required_string("password");
    if (!password) return std::move(password).error();

    db::Pool& pool = *state.db;
    auto stored = stored_password(pool);
    if (!stored) return step_failed(kReadSettingFailed, stored.error());
    if (!stored->empty()) {
        if (!verify_password(*stored, *password)) return bad_request(kWrongPassword);
        if (!is_password_hash(*stored)) upgrade_legacy_password(pool, *stored, *password);
    }

    state.login_throttle->succeeded(ctx.request().peer);
    std::string token = uuid_v4();
    state.tokens->insert(token, TokenStore::Clock::now() + kTokenLifetime);
    auto const lifetime = kTokenLifetime.count();
    http::Response response = http::ok_envelope({{"expires_in", lifetime}, {"token", token}});
    response.header("Set-Cookie", std::string(kTokenCookie) + "=" + token + kTokenCookieAttributes +
                                      std::to_string(lifetime));
    return response;
}

http::Reply auth_status(const AppState& state, http::Context&) {
    auto stored = state.password->get(*state.db);
    // A setting that cannot be read counts as no password here.
    bool const required = stored.ok() && !stored->empty();
    return http::ok_envelope({{"password_required", required}});
}

}  // namespace

std::string bearer_token(std::string_view authorization) {
    bool const readable = std::all_of(authorization.begin(), authorization.end(),
                                      [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
    if (!readable || !authorization.starts_with(kBearerPrefix)) return {};
    return std::string(authorization.substr(kBearerPrefix.size()));
}

http::Access access_of(const http::Request& request, const http::RouteMatch& match) {
    if (match.kind == http::RouteMatch::Kind::NotFound) return access_by_prefix(request.path);
    return match.access;
}

std::optional<http::Response> auth_guard(const AppState& state, const http::Request& request,
                                         const http::RouteMatch& match) {
    if (access_of(request, match) == http::Access::Public) return std::nullopt;
    // A live token lets the request in whether or not a password is set, so the cheaper check
    // goes first: a logged-in browser's requests read no setting.
    if (has_live_token(state, request)) return std::nullopt;
    auto stored = state.password->get(*state.db);
    if (!stored) return http::error_response(step_failed(kReadSettingFailed, stored.error()));
    if (stored->empty()) return std::nullopt;
    return http::error_response(app_error(kUnauthorized, kLoginRequired));
}

std::optional<http::Response> request_layer(const AppState& state, const http::Request& request,
                                            const http::RouteMatch& match) {
    if (http::is_cross_site_request(request, http::machine_host_name()))
        return http::error_response(app_error(kForbidden, kCrossSiteRefused));
    return auth_guard(state, request, match);
}

http::RouteTable auth_routes(const AppState& state) {
    auto const throttle = state.login_throttle;
    return {
        {.method = "POST",
         .path = "/api/auth/login",
         .handler = with_state(state, login),
         .access = http::Access::Public,
         .lane = std::make_shared<http::WorkLane>(kPasswordChecksAtOnce),
         .admission_delay =
             [throttle](const http::Request& request) {
                 return throttle->admit(request.peer, LoginThrottle::Clock::now());
             }},
        {.method = "GET",
         .path = "/api/auth/status",
         .handler = with_state(state, auth_status),
         .access = http::Access::Public,
         .short_read = true},
    };
}

}  // namespace zv::api
