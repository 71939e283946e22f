// GET and POST /api/backup and POST /api/backup/:name/restore against a real server. What a
// restore does at the next start is a process test.

#include <gtest/gtest.h>

#include <chrono>

#include "services/backup.h"
#include "services/restore.h"
#include "support/database_files.h"
#include "support/file_bytes.h"
#include "support/test_server.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// The message goes in unescaped, so it must hold no quote or backslash. Code 404 with message m
// gives {"code":404,"data":null,"message":"m"}.
[[nodiscard]] std::string envelope_error(unsigned code, const std::string& message) {
    return R"({"code":)" + std::to_string(code) + R"(,"data":null,"message":")" + message + "\"}";
}

[[nodiscard]] std::string message_of(const HttpResult& res) {
    return res.json()["message"].get<std::string>();
}

struct BackupApi : ::testing::Test {
    TestServer server;
    fs::path backups = server.data_dir() / "backups";

    // The name is put into the path as it stands, so callers must percent-encode it themselves,
    // and can also send forms that a client would normally escape.
    [[nodiscard]] HttpResult restore(const std::string& name_in_path) {
        return server.request("POST", "/api/backup/" + name_in_path + "/restore");
    }
};

TEST_F(BackupApi, BackupIsListedAsValid) {
    EXPECT_EQ(server.get("/api/backup").body, R"({"code":0,"data":[],"message":"ok"})");
    write_file(server.data_dir() / "uploads/logos/1.png", "logo");

    auto const made = server.request("POST", "/api/backup");
    ASSERT_EQ(made.status, 200u) << made.body;
    std::string const name = made.json()["data"]["name"];
    EXPECT_TRUE(name.starts_with("backup-")) << name;
    EXPECT_EQ(made.json()["data"]["path"], (backups / name).string());
    EXPECT_EQ(read_file(backups / name / "uploads/logos/1.png"), "logo");

    EXPECT_EQ(server.get("/api/backup").json()["data"],
              Json::parse(R"([{"name":")" + name + R"(","valid":true}])"));
}

TEST_F(BackupApi, ABackupOfTheSameSecondIsRefusedAndTheFirstStays) {
    // Taken beforehand for the next few seconds, as an earlier backup of that second would be.
    auto const now = services::unix_seconds(std::chrono::system_clock::now());
    // A backup is named after the Unix second it is made in. If now is 100, the folders backup-100
    // to backup-104 are taken, so the request still meets an existing name when the clock moves on
    // before it is handled.
    for (auto s = now; s < now + 5; ++s)
        write_file(backups / ("backup-" + std::to_string(s)) / "corvath.db", "first");

    auto const made = server.request("POST", "/api/backup");
    EXPECT_EQ(made.status, 500u);
    EXPECT_TRUE(message_of(made).starts_with("备份数据库失败: 备份已存在: backup-")) << made.body;
    EXPECT_EQ(read_file(backups / ("backup-" + std::to_string(now)) / "corvath.db"), "first");
    // Still the five folders made above: the refused backup leaves neither a new folder nor a
    // partial one beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(backups), {}), 5);
}

TEST_F(BackupApi, FailuresOfEachStepNameTheStep) {
    fs::create_directories(server.data_dir());
    write_file(backups, "a file where the folder belongs");
    auto const no_folder = server.request("POST", "/api/backup");
    EXPECT_EQ(no_folder.status, 500u);
    EXPECT_TRUE(message_of(no_folder).starts_with("创建备份目录失败: ")) << no_folder.body;
    // Clears the way for the next case, which has to get past the folder step to fail at the
    // pictures.
    fs::remove(backups);

    fs::create_directories(server.data_dir() / "uploads/logos");
    // A link to a missing target is found when the folder is walked but cannot be copied.
    fs::create_symlink(server.data_dir() / "nowhere", server.data_dir() / "uploads/logos/x.png");
    auto const no_uploads = server.request("POST", "/api/backup");
    EXPECT_EQ(no_uploads.status, 500u);
    EXPECT_TRUE(message_of(no_uploads).starts_with("备份图片失败: ")) << no_uploads.body;
    // The failed attempt must not stay behind, not even as an entry marked invalid.
    EXPECT_EQ(server.get("/api/backup").body, R"({"code":0,"data":[],"message":"ok"})");
}

TEST_F(BackupApi, RestoreStagesTheBackupAndKeepsASafetyCopy) {
    auto const made = server.request("POST", "/api/backup");
    ASSERT_EQ(made.status, 200u);
    std::string const name = made.json()["data"]["name"];

    auto const res = restore(name);
    ASSERT_EQ(res.status, 200u) << res.body;
    EXPECT_EQ(res.body, R"({"code":0,"data":{"note":"请重启软件使恢复的数据生效","restored":")" +
                            name + R"("},"message":"ok"})");
    // A restore only lays the copy ready here; the running server keeps its own database until the
    // restart that the note asks for.
    EXPECT_TRUE(fs::exists(server.data_dir() / services::kPendingRestoreFolder / "corvath.db"));

    // Two entries are expected: the backup made above and the copy of the live data taken by the
    // restore, which is listed first.
    auto const listed = server.get("/api/backup").json()["data"];
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0]["name"].get<std::string>().starts_with("before-restore-"));
    EXPECT_EQ(listed[0]["valid"], true);
    EXPECT_EQ(listed[1]["name"], name);
}

TEST_F(BackupApi, RefusedNamesChangeNothing) {
    // This folder is the single entry counted at the end; a safety copy taken for a refused name
    // would make it two.
    fs::create_directories(backups / "x");
    // Dots, slashes, backslashes and colons are tried plain or percent-encoded, in either case of
    // the hex digits. Decoding %252e%252e once gives %2e%2e, which must be refused like the rest
    // instead of being looked up, as a lookup would end in 404.
    for (auto const* name :
         {"..", "%2e%2e", "%2E%2E", "a%2Fb", "a%5Cb", "a%5C..%5Cb", "C%3A", "C%3A%5Cdata",
          "%2Fetc%2Fpasswd", "%252e%252e", "..%2F..%2Fetc", "x%3A"}) {
        auto const res = restore(name);
        EXPECT_EQ(res.body, envelope_error(400, "非法备份名")) << name;
    }
    EXPECT_EQ(server.get("/api/backup").json()["data"].size(), 1u);  // no safety copy either
}

TEST_F(BackupApi, FolderWithoutDatabaseIsNoBackup) {
    fs::create_directories(backups / "x");
    EXPECT_EQ(server.get("/api/backup").json()["data"],
              Json::parse(R"([{"name":"x","valid":false}])"));
    // A folder without corvath.db answers just like a name that does not exist, although the list
    // shows it.
    EXPECT_EQ(restore("x").body, envelope_error(404, "备份不存在"));
    EXPECT_EQ(restore("never-made").body, envelope_error(404, "备份不存在"));
    EXPECT_FALSE(fs::exists(server.data_dir() / services::kPendingRestoreFolder));
}

TEST_F(BackupApi, DamagedDatabaseIsRefusedAndTheLiveDataStays) {
    // This row marks the live data, so the end of the test can tell whether a failed restore
    // replaced it.
    ASSERT_EQ(server.post("/api/customers", {{"name", "live"}}).status, 200u);
    write_file(backups / "junk/corvath.db", "not a database");
    EXPECT_EQ(restore("junk").body, envelope_error(500, "恢复失败: 备份文件不是 SQLite 数据库"));

    write_damaged_database(*server.state().db, backups / "damaged/corvath.db");
    auto const damaged = restore("damaged");
    EXPECT_EQ(damaged.status, 500u);
    EXPECT_TRUE(message_of(damaged).starts_with("恢复失败: ")) << damaged.body;

    // Neither the staged folder nor the partial one may remain, so that the next start finds
    // nothing to restore.
    EXPECT_FALSE(fs::exists(server.data_dir() / services::kPendingRestoreFolder));
    EXPECT_FALSE(fs::exists(server.data_dir() / services::kPartialRestoreFolder));
    auto const customers = server.get("/api/customers").json()["data"];
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0]["name"], "live");
    // The safety copies were made before the check, as for any restore.
    int safety_copies = 0;
    // Kept in a variable because the loop over its "data" would not keep alive a temporary
    // returned by json().
    auto const listed = server.get("/api/backup").json();
    for (auto const& entry : listed["data"])
        if (entry["name"].get<std::string>().starts_with("before-restore-")) ++safety_copies;
    // A lower bound: one copy is enough, though two restores ran.
    EXPECT_GE(safety_copies, 1);
}

TEST_F(BackupApi, UploadsThatCannotBeStagedAreRefused) {
    fs::create_directories(backups / "b");
    {
        auto conn = server.state().db->acquire();
        ASSERT_TRUE(conn);
        // The database has to be a sound one, so that the restore gets past its check and fails at
        // the pictures.
        ASSERT_TRUE(db::vacuum_into(**conn, backups / "b/corvath.db"));
    }
    fs::create_directories(backups / "b/uploads/logos");
    fs::create_symlink(server.data_dir() / "nowhere", backups / "b/uploads/logos/x.png");
    auto const res = restore("b");
    EXPECT_EQ(res.status, 500u);
    EXPECT_TRUE(message_of(res).starts_with("恢复图片失败: ")) << res.body;
    // The database was fine, yet it must not stay staged without its pictures.
    EXPECT_FALSE(fs::exists(server.data_dir() / services::kPendingRestoreFolder));
}

}  // namespace
}  // namespace zv::test
