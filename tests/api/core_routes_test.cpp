/*
 * Checks how the server picks an answer from path and method: health and config in full, HEAD, 405
 * with its Allow header, and the bare 404 for unknown API paths. No test sets a password, so the
 * login guard never hides a routing result.
 */
#include <gtest/gtest.h>

#include "support/test_server.h"

namespace zv::test {
namespace {

TEST(CoreRoutes, HealthAnswersTheEnvelopeWithSortedKeys) {
    TestServer server;
    auto const res = server.get("/api/health");
    EXPECT_EQ(res.status, 200u);
    EXPECT_EQ(res.header("Content-Type"), "application/json");
    EXPECT_EQ(res.body,
              R"({"code":0,"data":{"status":"running","version":"0.1.41"},"message":"ok"})");
}

TEST(CoreRoutes, ConfigReportsThePortInUseAndTheDataFolder) {
    TestServer server;
    auto const res = server.get("/api/config");
    ASSERT_EQ(res.status, 200u);
    // Built as Json and dumped so that the folder path is escaped as in the answer; the port is
    // known only at run time.
    Json const expected = {
        {"code", 0},
        {"data", {{"data_dir", server.data_dir().string()}, {"port", server.port()}}},
        {"message", "ok"}};
    EXPECT_EQ(res.body, expected.dump());
}

TEST(CoreRoutes, HeadAnswersLikeGetWithoutTheBody) {
    TestServer server;
    auto const get = server.get("/api/health");
    auto const head = server.request("HEAD", "/api/health");
    EXPECT_EQ(head.status, 200u);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(head.header("Content-Type"), "application/json");
    // HEAD reports the length that GET would send, though no body follows.
    EXPECT_EQ(head.header("Content-Length"), std::to_string(get.body.size()));
}

TEST(CoreRoutes, AnotherMethodOnAKnownPathIs405WithAllow) {
    TestServer server;
    for (auto const& [method, path, allow] : std::initializer_list<std::array<const char*, 3>>{
             {"DELETE", "/api/health", "GET,HEAD"},
             {"POST", "/api/config", "GET,HEAD"},
             {"GET", "/api/auth/login", "POST"},
             {"PUT", "/uploads/logos/a.png", "GET,HEAD"},
         }) {
        auto const res = server.request(method, path);
        EXPECT_EQ(res.status, 405u) << method << " " << path;
        EXPECT_EQ(res.header("Allow"), allow) << method << " " << path;
        EXPECT_EQ(res.body, "");
    }
}

TEST(CoreRoutes, ThePathDecidesBeforeTheMethod) {
    TestServer server;
    // A fixed segment holds over a parameter in its place, whatever the method.
    for (auto const& [method, path, allow] : std::initializer_list<std::array<const char*, 3>>{
             {"GET", "/api/products/import", "POST"},
             {"PUT", "/api/sequences/next/start", "GET,HEAD"},
         }) {
        // Were the fixed word taken as a parameter value, the method could match that other route.
        // The 405 and its Allow value show that the fixed path was chosen first.
        auto const res = server.request(method, path);
        EXPECT_EQ(res.status, 405u) << method << " " << path << ": " << res.body;
        EXPECT_EQ(res.header("Allow"), allow) << method << " " << path;
        EXPECT_EQ(res.body, "");
    }
}

TEST(CoreRoutes, EveryOtherApiPathFallsBackToABare404) {
    TestServer server;
    // %61 is the letter a, so the last path would be /api/health once decoded; the 404 shows that
    // routes match the undecoded text. A trailing slash also makes a different path.
    for (auto const* path : {"/api/nothing-here", "/api/deals/", "/api/health/", "/api/he%61lth"}) {
        auto const res = server.get(path);
        EXPECT_EQ(res.status, 404u) << path;
        EXPECT_EQ(res.body, "") << path;
        EXPECT_EQ(res.header("Content-Type"), "") << path;
    }
    // An unknown method changes nothing: with no such path the answer is 404, not 405.
    EXPECT_EQ(server.request("BREW", "/api/pot").status, 404u);
}

}  // namespace
}  // namespace zv::test
