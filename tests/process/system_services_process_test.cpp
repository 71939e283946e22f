// Settings, backups and restores across runs of the built executable, and what a SIGKILL at
// the worst moments leaves: a sound database, the old or the restored data whole, no half
// backup listed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "db/database_file.h"
#include "process/program_runner.h"
#include "support/database_files.h"
#include "support/file_bytes.h"
#include "support/test_server.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

constexpr int kUploadFiles = 800;
constexpr std::size_t kUploadFileBytes = 64 * 1024;

struct ServicesProcess : ::testing::Test {
    ProgramRunner program;
    std::uint16_t port = free_port_pair();
    fs::path data = program.data_dir();

    void SetUp() override { program.set_env("ZENTAVORO_PORT", std::to_string(port)); }

    void start(const std::string& address = "0.0.0.0") {
        program.start();
        ASSERT_TRUE(
            program.wait_for_stdout("HTTP 服务监听 " + address + ":" + std::to_string(port)))
            << program.stdout_text() << program.stderr_text();
    }

    [[nodiscard]] HttpResult call(const std::string& method, const std::string& target,
                                  const Json& body = nullptr) {
        if (body.is_null()) return http_request(port, method, target);
        return http_request(port, method, target, body.dump(),
                            {{"Content-Type", "application/json"}});
    }

    [[nodiscard]] std::vector<std::string> customer_names() {
        std::vector<std::string> names;
        auto const res = call("GET", "/api/customers");
        EXPECT_EQ(res.status, 200u) << res.body;
        auto const body = res.json();
        for (auto const& row : body["data"]) names.push_back(row["name"]);
        std::sort(names.begin(), names.end());
        return names;
    }

    void add_customer(const std::string& name) {
        auto const res = call("POST", "/api/customers", Json{{"name", name}});
        ASSERT_EQ(res.status, 200u) << res.body;
    }

    [[nodiscard]] std::string make_backup() {
        auto const res = call("POST", "/api/backup");
        EXPECT_EQ(res.status, 200u) << res.body;
        return res.json()["data"]["name"];
    }

    // A tree big enough that copying it takes a while.
    void fill_uploads() {
        std::string bytes(kUploadFileBytes, 'x');
        for (int i = 0; i < kUploadFiles; ++i)
            write_file(data / "uploads/seals/raw" / (std::to_string(i) + ".png"), bytes);
    }

    [[nodiscard]] std::optional<fs::path> incomplete_backup() {
        std::error_code error;
        for (auto const& entry : fs::directory_iterator(data / "backups", error))
            if (entry.path().filename().string().starts_with(".incomplete-")) return entry.path();
        return std::nullopt;
    }

    // After a SIGKILL: the file is sound, and the next start serves it.
    void expect_sound_after_kill() {
        ASSERT_FALSE(program.running());
        auto const sound = db::check_database_file(data / "corvath.db");
        EXPECT_TRUE(sound) << sound.error();
        start();
    }
};

TEST_F(ServicesProcess, RestoreBringsBackTheDataAndUploadsOfTheBackupAtTheNextStart) {
    start();
    add_customer("at backup");
    write_file(data / "uploads/logos/1.png", "logo at backup");
    std::string const name = make_backup();

    add_customer("after backup");
    write_file(data / "uploads/logos/1.png", "logo changed");
    auto const restored = call("POST", "/api/backup/" + name + "/restore");
    ASSERT_EQ(restored.status, 200u) << restored.body;
    EXPECT_EQ(restored.json()["data"]["note"], "请重启软件使恢复的数据生效");
    // The running program keeps its data until it is started again; what it writes now is
    // given up with it.
    EXPECT_EQ(customer_names(), (std::vector<std::string>{"after backup", "at backup"}));
    add_customer("after restore");

    // The program has no other way to end without a tray: SIGKILL, after the restore was staged.
    program.kill_and_collect();
    expect_sound_after_kill();
    EXPECT_EQ(customer_names(), (std::vector<std::string>{"at backup"}));
    EXPECT_EQ(read_file(data / "uploads/logos/1.png"), "logo at backup");
    EXPECT_FALSE(fs::exists(data / "restore.pending"));

    auto const listed = call("GET", "/api/backup").json()["data"];
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0]["name"].get<std::string>().starts_with("before-restore-"));
    EXPECT_EQ(listed[1]["name"], name);

    // And the next start after that changes nothing more.
    add_customer("second run");
    program.kill_and_collect();
    expect_sound_after_kill();
    EXPECT_EQ(customer_names(), (std::vector<std::string>{"at backup", "second run"}));
}

TEST_F(ServicesProcess, KilledInTheMiddleOfABackupListsNoHalfBackup) {
    // First as soon as the backup's folder appears, then once its uploads are being copied.
    for (bool const wait_for_uploads : {false, true}) {
        SCOPED_TRACE(wait_for_uploads ? "killed while copying uploads" : "killed at once");
        start();
        add_customer(wait_for_uploads ? "second" : "first");
        fill_uploads();

        // Sent raw: the answer never comes, and that is no failure here.
        std::thread request([this] {
            (void)http_send_raw(port,
                                "POST /api/backup HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Length: 0\r\n\r\n");
        });
        // Polled tightly: the whole backup takes only a few hundred milliseconds.
        bool caught = false;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!caught && std::chrono::steady_clock::now() < deadline) {
            auto const seen = incomplete_backup();
            caught = seen && (!wait_for_uploads || fs::exists(*seen / "uploads"));
            if (!caught) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        program.kill_and_collect();
        request.join();
        ASSERT_TRUE(caught) << "the backup finished before it could be interrupted";

        expect_sound_after_kill();
        EXPECT_EQ(call("GET", "/api/backup").body, R"({"code":0,"data":[],"message":"ok"})");
        EXPECT_FALSE(incomplete_backup());  // the start cleared it
        EXPECT_EQ(customer_names().size(), wait_for_uploads ? 2u : 1u);
        program.kill_and_collect();
    }

    // The program still backs up afterwards.
    start();
    std::string const name = make_backup();
    auto const listed = call("GET", "/api/backup").json()["data"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["valid"], true);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(data / "backups" / name / "uploads/seals/raw"), {}),
        kUploadFiles);
    EXPECT_TRUE(db::check_database_file(data / "backups" / name / "corvath.db"));
}

TEST_F(ServicesProcess, SavedNetworkSettingsTakeEffectAtTheNextStart) {
    start();
    auto const saved =
        call("PUT", "/api/settings", Json{{"settings", {{"bind_addr", "127.0.0.1"}}}});
    ASSERT_EQ(saved.status, 200u) << saved.body;
    program.kill_and_collect();
    start("127.0.0.1");

    auto const reopened =
        call("PUT", "/api/settings",
             Json{{"settings", {{"bind_addr", "0.0.0.0"}, {"lan_enabled", "false"}}}});
    ASSERT_EQ(reopened.status, 200u) << reopened.body;
    program.kill_and_collect();
    start("127.0.0.1");

    ASSERT_EQ(call("PUT", "/api/settings", Json{{"settings", {{"lan_enabled", "true"}}}}).status,
              200u);
    program.kill_and_collect();
    start("0.0.0.0");
}

}  // namespace
}  // namespace zv::test
