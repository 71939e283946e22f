#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "support/test_server.h"

namespace zv::test {
namespace {

constexpr char kLoginRequired[] = R"({"code":401,"data":null,"message":"需要登录"})";

TEST(AuthGuard, WithoutPasswordEveryPathPasses) {
    TestServer server;
    EXPECT_EQ(server.get("/api/nothing-here").status, 404u);                 // reached the fallback
    EXPECT_EQ(server.request("POST", "/api/update/download").status, 415u);  // reached it
}

TEST(AuthGuard, WithPasswordGuardsApiPathsButThePublicOnes) {
    TestServer server;
    server.set_password("pw");
    server.set_setting("update_url", "http://127.0.0.1:1");  // refused at once
    auto const auth = server.login("pw");
    std::string const token = auth[0].second.substr(7);
    struct Case {
        std::string method;
        std::string path;
        Headers headers;
        unsigned status;
    };
    for (auto const& c : std::initializer_list<Case>{
             {"GET", "/api/nothing-here", {}, 401},
             {"GET", "/api/nothing-here", auth, 404},
             {"GET", "/api/health?x=1", {}, 200},  // the query is not part of the path
             {"GET", "/api/health/", {}, 401},     // a trailing slash is another path
             {"DELETE", "/api/health", {}, 405},   // public, so the method refusal shows
             {"GET", "/api/config", {}, 200},
             {"GET", "/api/auth/status", {}, 200},
             {"GET", "/api/update/check", {}, 400},  // public: the service is unreachable
             {"GET", "/api/update/manifest", {}, 400},
             {"GET", "/api/update/progress", {}, 400},  // public: no package named
             {"POST", "/api/update/download", {}, 401},
             {"POST", "/api/update/apply", {}, 401},
             {"GET", "/api/nothing-here", {{"Authorization", "bearer " + token}}, 401},
             {"GET", "/api/nothing-here", {{"Authorization", "Bearer  " + token}}, 401},
             {"GET", "/api/nothing-here", {{"Authorization", "Bearer " + token + "x"}}, 401},
             {"GET", "/api/nothing-here", {{"Authorization", token}}, 401},
             // The cookie is for the uploads tree only.
             {"GET", "/api/nothing-here", {{"Cookie", "corvath_token=" + token}}, 401},
             {"GET", "/API/nothing-here", {}, 200},  // not under "/api/": never checked, the page
             {"GET", "/index.html", {}, 200},        // the web interface is never checked
         }) {
        auto const res = server.request(c.method, c.path, "", c.headers);
        EXPECT_EQ(res.status, c.status) << c.method << " " << c.path;
        if (c.status == 401) {
            EXPECT_EQ(res.body, kLoginRequired);
        }
    }
}

TEST(AuthGuard, UploadsNeedATokenFromHeaderOrCookieWhilePasswordIsSet) {
    TestServer server;
    auto const file = server.data_dir() / "uploads/logos/a.png";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "png";
    EXPECT_EQ(server.get("/uploads/logos/a.png").status, 200u);  // no password: public

    server.set_password("pw");
    server.set_setting("update_url", "http://127.0.0.1:1");  // refused at once
    auto const auth = server.login("pw");
    std::string const token = auth[0].second.substr(7);
    struct Case {
        Headers headers;
        unsigned status;
    };
    for (auto const& c : std::initializer_list<Case>{
             {{}, 401},
             {auth, 200},
             {{{"Cookie", "corvath_token=" + token}}, 200},
             {{{"Cookie", "theme=dark; corvath_token=" + token + "; x=1"}}, 200},
             {{{"Cookie", "corvath_token=nope"}}, 401},
             {{{"Cookie", "other_token=" + token}}, 401},
         }) {
        EXPECT_EQ(server.get("/uploads/logos/a.png", c.headers).status, c.status);
    }
}

// The password is kept in memory between requests; a change of it is seen at once, whether
// this program writes it or another process does.
TEST(AuthGuard, APasswordChangedWhileServingIsSeenAtOnce) {
    TestServer server;
    EXPECT_EQ(server.get("/api/companies").status, 200u);
    EXPECT_EQ(server.get("/api/companies").status, 200u);  // now from memory
    server.set_password("first");
    EXPECT_EQ(server.get("/api/companies").status, 401u);
    server.set_password("");
    EXPECT_EQ(server.get("/api/companies").status, 200u);

    // Every I/O thread keeps a copy: fill them all before the other process writes.
    constexpr int kRequests = 16;
    for (int i = 0; i < kRequests; ++i) EXPECT_EQ(server.get("/api/companies").status, 200u);
    // Another process: its own connection to the file, outside the server's pool.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(server.state().db->file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "UPDATE settings SET value = 'plain' WHERE key = 'access_password'",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    for (int i = 0; i < kRequests; ++i) EXPECT_EQ(server.get("/api/companies").status, 401u);
    EXPECT_EQ(server.get("/api/auth/status").json()["data"]["password_required"], true);
}

TEST(AuthGuard, ExpiredTokensAreRefused) {
    TestServer server;
    server.set_password("pw");
    auto const now = api::TokenStore::Clock::now();
    server.state().tokens->insert("expired-token", now - std::chrono::seconds(1));
    // A token whose 43200 seconds end right now is no longer live.
    server.state().tokens->insert("ends-now", now);
    server.state().tokens->insert("live-token", now + std::chrono::seconds(60));
    EXPECT_EQ(server.get("/api/x", {{"Authorization", "Bearer expired-token"}}).status, 401u);
    EXPECT_EQ(server.get("/api/x", {{"Authorization", "Bearer ends-now"}}).status, 401u);
    EXPECT_EQ(server.get("/api/x", {{"Authorization", "Bearer live-token"}}).status, 404u);
}

TEST(AuthGuard, UnreadableSettingIsA500AndNoPasswordForStatus) {
    TestServer server;
    server.set_password("pw");
    {
        auto conn = server.state().db->acquire();
        ASSERT_TRUE(conn.ok());
        ASSERT_TRUE((**conn).exec("DROP TABLE settings").ok());
    }
    auto const guarded = server.get("/api/nothing-here");
    EXPECT_EQ(guarded.status, 500u);
    EXPECT_EQ(guarded.json()["code"], 500);
    EXPECT_EQ(guarded.json()["message"], "读取设置失败: no such table: settings");

    auto const login = server.post("/api/auth/login", {{"password", "pw"}});
    EXPECT_EQ(login.status, 500u);
    EXPECT_EQ(login.json()["message"], "读取设置失败: no such table: settings");

    auto const status = server.get("/api/auth/status");
    EXPECT_EQ(status.body, R"({"code":0,"data":{"password_required":false},"message":"ok"})");
    EXPECT_EQ(server.get("/api/health").status, 200u);  // public paths read nothing
}

}  // namespace
}  // namespace zv::test
