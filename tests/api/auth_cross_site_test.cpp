/*
 * Sends a table of requests to one running server with a password set and checks which Origin and
 * Host headers it answers with the 403 envelope. A login without an Origin, or with the server's
 * own, goes through. A foreign Origin is refused on POST and PUT but not on the GET of
 * /api/health, while a foreign Host is refused on GET too.
 */
#include <gtest/gtest.h>

#include "support/test_server.h"

namespace zv::test {
namespace {

constexpr char kRefused[] = R"({"code":403,"data":null,"message":"跨站请求被拒绝"})";

TEST(CrossSite, ForeignOriginsAndHostsAreRefusedBeforeTheGuard) {
    TestServer server;
    server.set_password("pw");
    std::string const own = "http://127.0.0.1:" + std::to_string(server.port());
    std::string const login = R"({"password":"pw"})";
    Headers const json = {{"Content-Type", "application/json"}};
    auto with = [&](Headers extra) {
        // Without the JSON content type a login would end in 415 whatever its Origin.
        extra.insert(extra.end(), json.begin(), json.end());
        return extra;
    };
    struct Case {
        std::string method;
        std::string path;
        Headers headers;
        unsigned status;
    };
    for (auto const& c : std::initializer_list<Case>{
             {"POST", "/api/auth/login", with({}), 200},
             {"POST", "/api/auth/login", with({{"Origin", own}}), 200},
             {"POST", "/api/auth/login", with({{"Origin", "http://evil.example"}}), 403},
             {"POST", "/api/auth/login", with({{"Origin", "null"}}), 403},
             // Refused before the guard could answer 401.
             {"PUT", "/api/settings", with({{"Origin", "http://evil.example"}}), 403},
             {"GET", "/api/health", {{"Origin", "http://evil.example"}}, 200},
             {"GET",
              "/api/health",
              {{"Host", "evil.example:" + std::to_string(server.port())}},
              403},
             {"GET", "/api/health", {{"Host", "localhost:" + std::to_string(server.port())}}, 200},
             {"GET", "/uploads/a.png", {{"Host", "rebound.example"}}, 403},
         }) {
        // The PUT row carries the login body as well; its content does not matter, as the refusal
        // is expected first.
        auto const res =
            server.request(c.method, c.path, c.method == "GET" ? "" : login, c.headers);
        EXPECT_EQ(res.status, c.status) << c.method << " " << c.path;
        if (c.status == 403) {
            EXPECT_EQ(res.body, kRefused);
        }
    }
}

}  // namespace
}  // namespace zv::test
