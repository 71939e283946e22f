// POST /api/autostart: the log-on entry first, then the setting.

#include <gtest/gtest.h>

#include "platform/linux/desktop_entry.h"
#include "platform/platform.h"
#include "support/database_files.h"
#include "support/file_bytes.h"
#include "support/platform_test_env.h"
#include "support/test_server.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// Members are built in the order declared: the folder, then the variable pointing at it, then the
// server. XDG_CONFIG_HOME is thus set before the server starts, and still in place while the
// server is torn down, as destruction runs in reverse.
struct AutostartApi : ::testing::Test {
    TempDir config;
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().string()};
    TestServer server;
    fs::path entry = config.path() / "autostart" / platform::linux_impl::kAutostartEntryName;

    // Takes Json instead of bool so that a test can send a value of the wrong type.
    [[nodiscard]] HttpResult set(const Json& enabled) {
        return server.post("/api/autostart", Json{{"enabled", enabled}});
    }
};

TEST_F(AutostartApi, EnableWritesTheEntryAndDisableRemovesIt) {
    auto const on = set(true);
    EXPECT_EQ(on.body,
              R"({"code":0,"data":{"enabled":true,"hint":"已启用开机自启"},"message":"ok"})");
    EXPECT_EQ(server.setting("auto_start"), "true");
    auto const program = platform::executable_path();
    ASSERT_TRUE(program);
    // The server runs inside the test process, so the program it registers is the test binary
    // itself.
    EXPECT_NE(read_file(entry).find("Exec=" + *platform::linux_impl::desktop_entry_exec(*program)),
              std::string::npos);
    EXPECT_EQ(set(true).status, 200u);  // twice overwrites

    auto const off = set(false);
    EXPECT_EQ(off.body,
              R"({"code":0,"data":{"enabled":false,"hint":"已关闭开机自启"},"message":"ok"})");
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(server.setting("auto_start"), "false");
    EXPECT_EQ(set(false).status, 200u);  // nothing to remove is no error
}

TEST_F(AutostartApi, AFailedChangeIsA500AndTheSettingStays) {
    // With a plain file at this path the folder cannot be made, so writing the entry fails before
    // the setting is touched.
    write_file(config.path() / "autostart", "a file where the folder belongs");
    auto const res = set(true);
    EXPECT_EQ(res.status, 500u);
    EXPECT_TRUE(res.json()["message"].get<std::string>().starts_with("设置开机自启失败: "))
        << res.body;
    EXPECT_EQ(server.setting("auto_start"), "false");
}

TEST_F(AutostartApi, ABodyThatDoesNotFitIsRefused) {
    // The string "true" is not converted to a boolean.
    auto const res = set("true");
    EXPECT_EQ(res.status, 422u);
    EXPECT_TRUE(res.body.find("invalid type: string \"true\", expected a boolean") !=
                std::string::npos)
        << res.body;
    EXPECT_EQ(server.post("/api/autostart", Json::object()).status, 422u);
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(AutostartApi, ASettingThatCannotBeStoredIsA500) {
    // SQLite can read a view but not write to one without a trigger, so settings still load and
    // only storing the new value fails.
    exec_sql(*server.state().db,
             "ALTER TABLE settings RENAME TO settings_rows;"
             "CREATE VIEW settings AS SELECT key, value FROM settings_rows;");
    auto const res = set(true);
    EXPECT_EQ(res.status, 500u);
    EXPECT_TRUE(res.json()["message"].get<std::string>().starts_with("保存设置失败: ")) << res.body;
}

}  // namespace
}  // namespace zv::test
