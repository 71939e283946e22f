// A whole portable update: the copied executable checks a test update service, downloads and
// verifies the package, applies it and exits; its helper replaces it and starts the new build.

#include <gtest/gtest.h>

#include <filesystem>

#include "db/database.h"
#include "process/program_runner.h"
#include "support/platform_test_env.h"
#include "support/test_server.h"
#include "support/update_service.h"
#include "support/zip_builder.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

constexpr char kSetUpdateUrl[] =
    "INSERT INTO settings (key, value) VALUES ('update_url', ?1) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// The database made as the program makes it, with the update service's address in it.
void prepare_database(const fs::path& data_dir, const std::string& update_url) {
    fs::create_directories(data_dir);
    auto pool = db::open_database(data_dir);
    ASSERT_TRUE(pool) << pool.error();
    auto conn = (*pool)->acquire();
    ASSERT_TRUE(conn);
    auto stmt = (**conn).prepare(kSetUpdateUrl);
    ASSERT_TRUE(stmt);
    stmt->bind(update_url);
    ASSERT_TRUE(stmt->run());
}

[[nodiscard]] Json post_json(std::uint16_t port, const std::string& path, const Json& body) {
    auto const res =
        http_request(port, "POST", path, body.dump(), {{"Content-Type", "application/json"}});
    return res.json();
}

TEST(SelfUpdateProcess, PortableUpdateReplacesAndStartsTheNewBuild) {
    ProgramRunner program;
    auto const target = program.folder() / "zentavoro";
    // A copy of its own, so that the running file is not shared with other tests' programs.
    fs::remove(target);
    fs::copy_file(ZV_EXECUTABLE, target);
    auto const old_bytes = read_file(target);

    UpdateService service;
    auto const newer = read_file(ZV_NEWER_PROGRAM);
    auto const package = zip_bytes({{"Zentavoro.exe", newer}});
    service.serve("/files/green.zip", {.body = package});
    service.serve("/update/manifest.json",
                  {.body = manifest_with_package("0.1.42", "green", service.url("/files/green.zip"),
                                                 sha256_hex(package))});
    prepare_database(program.data_dir(), service.base_url());

    auto const port = free_port_pair();
    program.set_env("ZENTAVORO_PORT", std::to_string(port));
    program.start();
    ASSERT_TRUE(program.wait_for_stdout("HTTP 服务监听 0.0.0.0:" + std::to_string(port)));

    // The update client's library comes with the first check, not with the start.
    EXPECT_FALSE(maps_library(program.pid(), "libcurl.so"));
    auto const check = http_request(port, "GET", "/api/update/check").json();
    EXPECT_EQ(check["data"]["has_update"], true) << check;
    EXPECT_TRUE(maps_library(program.pid(), "libcurl.so"));
    EXPECT_EQ(check["data"]["latest_version"], "0.1.42");
    auto const download = post_json(port, "/api/update/download", {{"package", "green"}});
    ASSERT_EQ(download["data"]["verified"], true) << download;
    auto const apply = post_json(port, "/api/update/apply", {{"package", "green"}});
    ASSERT_EQ(apply["data"]["mode"], "green") << apply;

    EXPECT_EQ(program.wait_for_exit(), 0);
    program.kill_and_collect();
    EXPECT_NE(program.stdout_text().find("在线更新：进程退出，等待替换脚本接管"),
              std::string::npos);

    auto const answer = program.folder() / "version_answer.txt";
    auto const log_file = program.data_dir() / "updates" / "self_update.log";
    ASSERT_TRUE(wait_until([&] { return fs::exists(answer); }, std::chrono::seconds(60)))
        << read_file(log_file);
    EXPECT_EQ(read_file(answer), "0.1.42\n");
    EXPECT_EQ(read_file(target), newer);
    EXPECT_NE(old_bytes, newer);

    ASSERT_TRUE(
        wait_until([&] { return read_file(log_file).ends_with(" === self-update done ===\n"); }));
    auto const log = read_file(log_file);
    for (auto const* line : {" target exe unlocked\n", " extracted new exe\n", " backup created\n",
                             " replaced on attempt 1\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    // The backup of the old executable served until the new one ran; then it goes.
    EXPECT_FALSE(fs::exists(program.folder() / "zentavoro.exe.old"));
    EXPECT_FALSE(fs::exists(program.folder() / "updates_tmp"));
    EXPECT_TRUE(read_file(program.data_dir() / "updates" / "launcher.log")
                    .starts_with("spawned native self-update helper pid="));
    EXPECT_EQ(read_file(program.data_dir() / "updates" / "helper" / "ZentavoroUpdater.exe"),
              old_bytes);
}

}  // namespace
}  // namespace zv::test
