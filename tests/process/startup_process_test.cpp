// The built executable as a user starts it: folders, log lines, the browser, ports, failures.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "process/program_runner.h"
#include "support/platform_test_env.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

constexpr char kNoTrayWarning[] = "托盘创建失败，服务仍可正常使用: ";

[[nodiscard]] std::string ready_line(std::uint16_t port) {
    return "Zentavoro 已就绪: http://127.0.0.1:" + std::to_string(port);
}

[[nodiscard]] std::string listening_line(const std::string& address, std::uint16_t port) {
    return "HTTP 服务监听 " + address + ":" + std::to_string(port);
}

[[nodiscard]] std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    return lines;
}

struct ProcessTest : ::testing::Test {
    ProgramRunner program;
    std::uint16_t port = free_port_pair();

    void SetUp() override { program.set_env("ZENTAVORO_PORT", std::to_string(port)); }
};

TEST_F(ProcessTest, StartsServesAndOpensTheBrowser) {
    program.start({"--self-update", "4242", "pkg.zip"});  // too few: a normal start

    ASSERT_TRUE(program.wait_for_stdout(ready_line(port)));
    ASSERT_TRUE(program.wait_for_stdout(listening_line("0.0.0.0", port)));
    EXPECT_EQ(program.wait_for_opened(1),
              (std::vector<std::string>{"http://127.0.0.1:" + std::to_string(port) + "/"}));
    EXPECT_NE(http_status_line(port, "/api/health").find("HTTP/1.1 200"), std::string::npos);

    auto const data = program.data_dir();
    EXPECT_TRUE(fs::is_directory(data / "uploads"));
    EXPECT_TRUE(fs::is_directory(data / "backups"));
    EXPECT_TRUE(fs::is_regular_file(data / "corvath.db"));
    EXPECT_FALSE(fs::exists(data / "updates"));

    auto const out = program.stdout_text();
    EXPECT_NE(out.find("数据库就绪: " + (data / "corvath.db").string()), std::string::npos);
    EXPECT_NE(out.find(kNoTrayWarning), std::string::npos);
    // The tray warning comes before the ready line; both come with colours by default.
    EXPECT_LT(out.find(kNoTrayWarning), out.find(ready_line(port)));
    std::regex const coloured(
        "\x1b\\[2m\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{6}Z\x1b\\[0m "
        "\x1b\\[3\\dm( INFO| WARN|ERROR|DEBUG|TRACE)\x1b\\[0m .*");
    for (auto const& line : lines_of(out)) EXPECT_TRUE(std::regex_match(line, coloured)) << line;
    EXPECT_TRUE(program.running());
}

TEST_F(ProcessTest, WithoutADisplayTheLibrariesOfOneFeatureAreNotLoaded) {
    program.start();
    ASSERT_TRUE(program.wait_for_stdout(listening_line("0.0.0.0", port)));
    ASSERT_NE(http_status_line(port, "/api/health").find("HTTP/1.1 200"), std::string::npos);

    auto const libraries = mapped_libraries(program.pid());
    ASSERT_FALSE(libraries.empty());
    // The tray's (loaded with a display), the update client's (at its first request), the
    // archive library's (at its first archive) and ICU (at its first case or code page).
    for (auto const* prefix :
         {"libgtk-3.so", "libayatana-appindicator3.so", "libcurl.so", "libgnutls.so", "libzip.so",
          "libcrypto.so", "libicuuc.so", "libicudata.so"})
        EXPECT_FALSE(maps_library(program.pid(), prefix)) << prefix;
}

TEST_F(ProcessTest, TakenPortFallsBackToTheNextOne) {
    PortHolder other(port);
    ASSERT_TRUE(other.holding());
    auto const next = static_cast<std::uint16_t>(port + 1);
    program.start();

    ASSERT_TRUE(program.wait_for_stdout(listening_line("0.0.0.0", next)));
    // The ready line comes from the main thread, in no set order with the server's lines, and
    // names the configured port.
    ASSERT_TRUE(program.wait_for_stdout(ready_line(port)));
    auto const out = program.stdout_text();
    EXPECT_NE(out.find(" WARN\x1b[0m 端口 " + std::to_string(port) + " 被占用，改用 " +
                       std::to_string(next)),
              std::string::npos)
        << out;
    EXPECT_EQ(program.wait_for_opened(1),
              (std::vector<std::string>{"http://127.0.0.1:" + std::to_string(next) + "/"}));
    EXPECT_NE(http_status_line(next, "/api/health").find("HTTP/1.1 200"), std::string::npos);
}

TEST_F(ProcessTest, BothPortsTakenLeavesTheProgramRunningWithoutServer) {
    PortHolder first(port);
    PortHolder second(static_cast<std::uint16_t>(port + 1));
    ASSERT_TRUE(first.holding() && second.holding());
    program.start();

    ASSERT_TRUE(program.wait_for_stderr("备用端口也无法绑定: "));
    ASSERT_TRUE(program.wait_for_stderr("\n"));
    EXPECT_GT(program.stderr_text().size(), std::string("备用端口也无法绑定: \n").size());
    EXPECT_TRUE(program.running());
    program.kill_and_collect();
    EXPECT_EQ(program.stdout_text().find("HTTP 服务监听"), std::string::npos);
    EXPECT_TRUE(test::read_file(program.folder() / "opened.txt").empty());
}

TEST_F(ProcessTest, DataFolderThatCannotBeMadeEndsWithCodeOne) {
    test::write_file(program.data_dir(), "a file where the data folder belongs");
    program.start();

    EXPECT_EQ(program.wait_for_exit(), 1);
    program.kill_and_collect();
    auto const err = program.stderr_text();
    EXPECT_EQ(err.rfind("无法创建数据目录: ", 0), 0u) << err;
    EXPECT_GT(err.size(), std::string("无法创建数据目录: \n").size());
    EXPECT_EQ(program.stdout_text().find("已就绪"), std::string::npos);
}

TEST_F(ProcessTest, DatabaseThatCannotBeOpenedStopsOnlyTheServer) {
    fs::create_directories(program.data_dir() / "corvath.db");  // a folder in the file's place
    program.start();

    ASSERT_TRUE(program.wait_for_stderr("数据库初始化失败: "));
    ASSERT_TRUE(program.wait_for_stdout(ready_line(port)));
    EXPECT_TRUE(program.running());
    EXPECT_EQ(http_status_line(port, "/api/health"), "");
}

TEST_F(ProcessTest, NoColorGivesPlainLines) {
    program.set_env("NO_COLOR", "1");
    program.start();

    ASSERT_TRUE(program.wait_for_stdout(listening_line("0.0.0.0", port)));
    ASSERT_TRUE(program.wait_for_stdout(ready_line(port)));
    auto const out = program.stdout_text();
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    std::regex const plain(
        "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{6}Z ( INFO| WARN|ERROR|DEBUG|TRACE) .*");
    for (auto const& line : lines_of(out)) EXPECT_TRUE(std::regex_match(line, plain)) << line;
    EXPECT_NE(out.find("  INFO " + ready_line(port)), std::string::npos);
}

TEST_F(ProcessTest, MalformedFilterFallsBackToTheDefault) {
    // "error" alone would hide the INFO lines: the bad second directive discards it.
    program.set_env("SPDLOG_LEVEL", "error,corvath=loud");
    program.start();
    ASSERT_TRUE(program.wait_for_stdout(ready_line(port)));
    ASSERT_TRUE(program.wait_for_stdout(listening_line("0.0.0.0", port)));
}

TEST_F(ProcessTest, EmptyFilterLetsNothingThrough) {
    program.set_env("SPDLOG_LEVEL", "");
    program.start();
    ASSERT_EQ(program.wait_for_opened(1).size(), 1u);  // the server is up and has logged
    program.kill_and_collect();
    EXPECT_EQ(program.stdout_text(), "");
}

TEST_F(ProcessTest, LeftoverHelperIsRemovedAtStart) {
    auto const helper = program.data_dir() / "updates" / "helper" / "ZentavoroUpdater.exe";
    fs::create_directories(helper.parent_path());
    test::write_file(helper, "left over");
    program.start();
    ASSERT_TRUE(program.wait_for_stdout(ready_line(port)));
    EXPECT_FALSE(fs::exists(helper));
}

// "Max open files" of /proc/<pid>/limits: the soft and the hard limit as written there.
[[nodiscard]] std::pair<std::string, std::string> open_file_limits(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line)) {
        if (!line.starts_with("Max open files")) continue;
        std::istringstream fields(line.substr(std::string_view("Max open files").size()));
        std::string soft, hard;
        fields >> soft >> hard;
        return {soft, hard};
    }
    return {};
}

TEST_F(ProcessTest, RaisesItsOpenFileLimitAtStart) {
    // Started with a low soft limit, as a desktop session gives, and a higher hard one.
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max <= 256) GTEST_SKIP() << "the hard limit leaves nothing to raise";
    rlimit low = own;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    program.start();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    ASSERT_TRUE(program.wait_for_stdout(listening_line("0.0.0.0", port)));
    auto const [soft, hard] = open_file_limits(program.pid());
    EXPECT_FALSE(hard.empty());
    if (hard != "unlimited") {
        EXPECT_EQ(soft, hard);
    }
}

TEST_F(ProcessTest, LocalNetworkSwitchedOffBindsLoopbackOnly) {
    program.start();
    ASSERT_TRUE(program.wait_for_stdout(listening_line("0.0.0.0", port)));
    program.kill_and_collect();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((program.data_dir() / "corvath.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE settings SET value = 'false' WHERE key = 'lan_enabled'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);

    ProgramRunner again;
    fs::rename(program.data_dir(), again.data_dir());
    again.set_env("ZENTAVORO_PORT", std::to_string(port));
    again.start();
    ASSERT_TRUE(again.wait_for_stdout(listening_line("127.0.0.1", port)));
    EXPECT_NE(http_status_line(port, "/api/health").find("HTTP/1.1 200"), std::string::npos);
}

TEST_F(ProcessTest, HelperModeReportsItsFailureAndStartsNothing) {
    auto const target = program.folder() / "target.exe";
    write_file(target, "installed program");
    program.start(
        {"--self-update", "4242", (program.folder() / "pkg.zip").string(), target.string()});
    EXPECT_EQ(program.wait_for_exit(), 1);
    program.kill_and_collect();
    EXPECT_EQ(program.stderr_text(),
              "self-update helper failed: 打开更新包失败: No such file or directory\n");
    EXPECT_EQ(program.stdout_text(), "");
    EXPECT_FALSE(fs::exists(program.data_dir()));
    EXPECT_EQ(read_file(target), "installed program");
    auto const log = read_file(program.folder() / "self_update.log");
    EXPECT_NE(log.find(" parent_pid=4242 pkg="), std::string::npos) << log;
    EXPECT_NE(log.find(" target exe unlocked\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace zv::test
