// GET and PUT /api/settings against a real server.

#include <gtest/gtest.h>

#include "support/database_files.h"
#include "support/file_bytes.h"
#include "support/platform_test_env.h"
#include "support/test_server.h"
#include "util/password.h"

namespace zv::test {
namespace {

// Builds the exact text of a failed answer, so tests can compare whole bodies, key order included.
// The message goes in unescaped: one holding a quote or backslash would not give the JSON text a
// server writes.
[[nodiscard]] std::string envelope_error(unsigned code, const std::string& message) {
    return R"({"code":)" + std::to_string(code) + R"(,"data":null,"message":")" + message + "\"}";
}

// Wraps the pairs in the `settings` object the route expects. Without `auth` the request carries
// no login, which is enough as long as no password is set.
[[nodiscard]] HttpResult save(TestServer& server, const Json& settings, const Headers& auth = {}) {
    return server.put("/api/settings", Json{{"settings", settings}}, auth);
}

TEST(SettingsApi, ListsEveryStoredPairInKeyOrder) {
    TestServer server;
    auto const res = server.get("/api/settings");
    ASSERT_EQ(res.status, 200u);
    // Compared as raw text because parsing would lose the order of the keys. The prefix stops
    // inside the value of `update_url`, so that value is left open.
    EXPECT_TRUE(res.body.starts_with(
        R"({"code":0,"data":{"access_password":"","auto_open_browser":"true","auto_start":"false",)"
        R"("bind_addr":"0.0.0.0","lan_enabled":"true","language":"zh-CN","update_url":")"))
        << res.body;
    // Six keys stand before `update_url` in the prefix above, so a size of 7 proves that nothing
    // follows it.
    EXPECT_EQ(res.json()["data"].size(), 7u);
}

TEST(SettingsApi, SavingAPasswordHashesItMasksItAndLogsEveryoneOut) {
    TestServer server;
    auto const before = server.login("anything");  // no password yet: every login succeeds

    auto const saved = save(server, {{"access_password", "s3cret"}}, before);
    ASSERT_EQ(saved.status, 200u);
    EXPECT_EQ(saved.body, R"({"code":0,"data":{"saved":1},"message":"ok"})");
    std::string const stored = server.setting("access_password");
    // The stored text can't be compared with a fixed value, since each hash has its own salt. The
    // test checks its form and then verifies the password against it.
    EXPECT_TRUE(is_password_hash(stored));
    EXPECT_TRUE(verify_password(stored, "s3cret"));

    // The token that authorised the save is itself refused afterwards, so a client has to log in
    // again with the new password.
    EXPECT_EQ(server.get("/api/settings", before).body, envelope_error(401, "需要登录"));
    EXPECT_EQ(server.get("/api/auth/status").json()["data"]["password_required"], true);
    auto const after = server.login("s3cret");
    EXPECT_EQ(server.get("/api/settings", after).json()["data"]["access_password"], "******");

    // The same password again: a new salt, and the login still works.
    ASSERT_EQ(save(server, {{"access_password", "s3cret"}}, after).status, 200u);
    EXPECT_NE(server.setting("access_password"), stored);
    // The save just made ended the login in `after`, so the next one needs a fresh token.
    auto const again = server.login("s3cret");

    // Cleared: the API is open again and the list shows the empty text.
    ASSERT_EQ(save(server, {{"access_password", ""}}, again).status, 200u);
    // An empty password is stored as empty text and not as a hash of nothing. That is what turns
    // the login requirement off, as the request without a token below shows.
    EXPECT_EQ(server.setting("access_password"), "");
    auto const open = server.get("/api/settings");
    ASSERT_EQ(open.status, 200u);
    EXPECT_EQ(open.json()["data"]["access_password"], "");
}

// All cases run against one server and the stored values are read once at the end, so a change
// left behind by one of them shows up there.
TEST(SettingsApi, RefusalsAndFailuresLeaveEverySettingAsItWas) {
    TestServer server;
    struct Case {
        Json settings;
        unsigned status;
        std::string message;
    };
    for (auto const& c : std::vector<Case>{
             {{{"foo", "x"}}, 400, "未知的设置项: foo"},
             {{{"bind_addr", "localhost"}}, 400, "bind_addr 只能是 0.0.0.0 或 127.0.0.1"},
             {{{"bind_addr", "127.0.0.1 "}}, 400, "bind_addr 只能是 0.0.0.0 或 127.0.0.1"},
             {{{"language", "en"}, {"zzz", "x"}}, 400, "未知的设置项: zzz"},
             {{{"bind_addr", "bad"}, {"update_url", "https://elsewhere.example"}},
              400,
              "bind_addr 只能是 0.0.0.0 或 127.0.0.1"},
         }) {
        auto const res = save(server, c.settings);
        EXPECT_EQ(res.status, c.status) << c.settings;
        EXPECT_EQ(res.body, envelope_error(c.status, c.message)) << c.settings;
    }
    // This guards the case that sends `language` with `zzz`. `language` is valid and sorts first,
    // so storing pair by pair without undoing it would leave `en` here.
    EXPECT_EQ(server.setting("language"), "zh-CN");
    EXPECT_EQ(server.setting("bind_addr"), "0.0.0.0");
    // The default address is not spelled out; it is enough that the refused request did not store
    // its own.
    EXPECT_NE(server.setting("update_url"), "https://elsewhere.example");
}

TEST(SettingsApi, WritableKeysAreStoredAsSent) {
    TestServer server;
    auto const res = save(server, {{"bind_addr", "127.0.0.1"},
                                   {"lan_enabled", "false"},
                                   {"auto_open_browser", "no"},
                                   {"language", "en-US"},
                                   {"update_url", "https://u.example"}});
    ASSERT_EQ(res.status, 200u);
    // `saved` counts the pairs in the request, here five.
    EXPECT_EQ(res.json()["data"]["saved"], 5);
    auto const listed = server.get("/api/settings").json()["data"];
    EXPECT_EQ(listed["bind_addr"], "127.0.0.1");
    EXPECT_EQ(listed["lan_enabled"], "false");
    // Values of this key are not checked or normalised: `no` comes back as `no`, not as `false`.
    EXPECT_EQ(listed["auto_open_browser"], "no");
    EXPECT_EQ(listed["language"], "en-US");
    EXPECT_EQ(listed["update_url"], "https://u.example");
}

TEST(SettingsApi, AutoStartIsOnlyStoredHere) {
    TempDir config;
    // Desktop autostart entries live in `$XDG_CONFIG_HOME/autostart`. The variable is redirected
    // before the server starts, so that an entry written by mistake would land in the temporary
    // directory and be seen below.
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
    TestServer server;
    ASSERT_EQ(save(server, {{"auto_start", "true"}}).status, 200u);
    EXPECT_EQ(server.setting("auto_start"), "true");
    EXPECT_FALSE(std::filesystem::exists(config.path() / "autostart"));
}

TEST(SettingsApi, PasswordThenARefusedKeyStillLogsEveryoneOut) {
    TestServer server;
    server.set_password("old");
    auto const token = server.login("old");

    // `access_password` sorts before `bind_addr`, so the password is handled and the logins are
    // dropped before the bad address ends the request with 400.
    auto const res = save(server, {{"access_password", "new"}, {"bind_addr", "bad"}}, token);
    EXPECT_EQ(res.status, 400u);
    EXPECT_EQ(server.get("/api/settings", token).status, 401u);
    // The new password was not kept: logging in with it fails with 400, and `old` still works.
    // Only the loss of the logins outlasts the refused request.
    EXPECT_EQ(server.post("/api/auth/login", {{"password", "new"}}).status, 400u);
    auto const again = server.login("old");

    // A refused key before the password (keys come in byte order) ends the request first.
    EXPECT_EQ(save(server, {{"aaa", "x"}, {"access_password", "new"}}, again).status, 400u);
    EXPECT_EQ(server.get("/api/settings", again).status, 200u);
}

TEST(SettingsApi, EmptySaveStoresNothingAndKeepsTheLogins) {
    TestServer server;
    server.set_password("pw");
    auto const token = server.login("pw");
    // `Json::object()` is needed here: a default-made Json value would be null and not an empty
    // object.
    auto const res = save(server, Json::object(), token);
    EXPECT_EQ(res.body, R"({"code":0,"data":{"saved":0},"message":"ok"})");
    EXPECT_EQ(server.get("/api/settings", token).status, 200u);
}

TEST(SettingsApi, BodiesThatDoNotFitAreRefusedByTheFramework) {
    TestServer server;
    constexpr char kPrefix[] = "Failed to deserialize the JSON body into the target type: ";
    // The value is a JSON boolean where the route wants text. Type errors are caught while the
    // body is read, so the answer is the framework's plain text and not the usual envelope.
    auto const number = save(server, {{"lan_enabled", true}});
    EXPECT_EQ(number.status, 422u);
    EXPECT_TRUE(number.body.starts_with(std::string(kPrefix) +
                                        "invalid type: boolean `true`, expected a string"))
        << number.body;
    auto const missing = server.put("/api/settings", Json::object());
    EXPECT_EQ(missing.status, 422u);
    EXPECT_TRUE(missing.body.starts_with(std::string(kPrefix) + "missing field `settings`"));
    // This body would be accepted by itself, but the request names no Content-Type, which gives
    // 415 before the JSON is looked at.
    EXPECT_EQ(server.request("PUT", "/api/settings", R"({"settings":{}})").status, 415u);
    EXPECT_EQ(server.setting("lan_enabled"), "true");
}

TEST(SettingsApi, DatabaseFailuresAnswer500WithTheCause) {
    TestServer server;
    // The tests below damage the tables through the server's own pool while it runs.
    auto& pool = *server.state().db;
    // A row whose value is no text, then a view whose one row fails to compute and that
    // cannot be written; the guard's own row still reads.
    exec_sql(pool, "INSERT INTO settings (key, value) VALUES ('zz', x'00')");
    EXPECT_EQ(server.get("/api/settings").body,
              envelope_error(500, "读取设置失败: 设置的键或值不是文本"));

    // `abs` of -9223372036854775808 has no 64-bit result, so SQLite fails with an integer
    // overflow. The CASE computes it only for `zz`; reading any other key through the view still
    // works.
    exec_sql(pool,
             "DELETE FROM settings WHERE key = 'zz';"
             "ALTER TABLE settings RENAME TO settings_rows;"
             "INSERT INTO settings_rows (key, value) VALUES ('zz', 'x');"
             "CREATE VIEW settings AS SELECT key, CASE WHEN key = 'zz' "
             "THEN abs(-9223372036854775807 - 1) ELSE value END AS value FROM settings_rows;");
    EXPECT_EQ(server.get("/api/settings").body,
              envelope_error(500, "查询设置失败: integer overflow"));
    auto const saved = save(server, {{"language", "en"}});
    EXPECT_EQ(saved.status, 500u);
    // Only the start is compared, as the rest is the database's own wording.
    EXPECT_TRUE(saved.json()["message"].get<std::string>().starts_with("保存设置失败: "))
        << saved.body;
}

TEST(SettingsApi, EverySystemRouteNeedsALoginWhileAPasswordIsSet) {
    TestServer server;
    server.set_password("pw");
    struct Case {
        const char* method;
        const char* target;
    };
    for (auto const& c : {Case{"GET", "/api/settings"}, Case{"PUT", "/api/settings"},
                          Case{"GET", "/api/backup"}, Case{"POST", "/api/backup"},
                          Case{"POST", "/api/backup/x/restore"}, Case{"POST", "/api/autostart"}}) {
        // The requests carry neither token, body nor Content-Type. A 401 for each shows that the
        // guard answers before a body is parsed or the backup `x` is looked up.
        auto const res = server.request(c.method, c.target);
        EXPECT_EQ(res.body, envelope_error(401, "需要登录")) << c.method << " " << c.target;
    }
    // The refused POST to `/api/backup` must not have begun its work.
    EXPECT_FALSE(std::filesystem::exists(server.data_dir() / "backups"));
}

}  // namespace
}  // namespace zv::test
