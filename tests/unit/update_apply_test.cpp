// Installing a downloaded package, with the process starts injected.

#include <gtest/gtest.h>

#include "services/update/apply.h"
#include "services/update/package.h"
#include "support/platform_test_env.h"

namespace zv::test {
using namespace zv::services::update;
namespace {

namespace fs = std::filesystem;

// Runs apply_package() on a scratch directory, with process starts that are only recorded. Members
// are initialised in the order declared, so scratch has to stay above data and exe, which use its
// path.
struct ApplyTest : ::testing::Test {
    TempDir scratch;
    fs::path const data = scratch.path() / "data";
    fs::path const exe = scratch.path() / "zentavoro";
    ProgressMap progress;
    std::vector<fs::path> installers;
    std::vector<std::pair<fs::path, std::vector<std::string>>> helpers;
    int exits = 0;
    // When set, both start actions fail with this text.
    std::optional<std::string> start_error;

    void SetUp() override {
        fs::create_directories(updates_dir(data));
        write_file(exe, "running program");
    }

    // Sets up both things an install needs, the file in the updates directory and a finished
    // progress entry; 13 is the length of the written text.
    void downloaded(const std::string& package, const std::string& file) {
        write_file(updates_dir(data) / file, "package bytes");
        progress.set({package, kDone, "下载完成", 13, 13, 100});
    }

    // The callbacks write to the fixture, so counts add up over several apply() calls, and an
    // attempt is recorded before it can fail. They hold this and must not outlive the fixture.
    [[nodiscard]] ApplyActions actions() {
        ApplyActions a;
        a.executable_path = [this]() -> Result<fs::path> { return exe; };
        a.process_id = [] { return 4242u; };
        a.start_installer = [this](const fs::path& file) -> Result<std::uint32_t> {
            installers.push_back(file);
            if (start_error) return fail(*start_error);
            return 11u;
        };
        a.start_helper = [this](const fs::path& helper,
                                const std::vector<std::string>& args) -> Result<std::uint32_t> {
            helpers.emplace_back(helper, args);
            if (start_error) return fail(*start_error);
            return 5150u;
        };
        a.schedule_exit = [this] { ++exits; };
        return a;
    }

    [[nodiscard]] Result<Json, AppError> apply(const std::string& package) {
        return apply_package(package, data, progress, actions());
    }
};

// Gives a successful result a text of its own, so that a comparison fails plainly instead of
// reading an error that is not there.
[[nodiscard]] std::string error_message(const Result<Json, AppError>& result) {
    return result ? "(no error)" : result.error().message;
}

TEST_F(ApplyTest, PortableStartsTheHelperCopyAndSchedulesTheExit) {
    downloaded("green", "green.zip");
    write_file(updates_dir(data) / "self_update.log", "an earlier run");
    auto const result = apply("green");
    ASSERT_TRUE(result) << error_message(result);
    EXPECT_EQ(*result,
              (Json{{"hint", "更新已就绪：软件将自动退出并替换为新版本后重启，请勿手动关闭。"},
                    {"mode", "green"}}));

    // The helper is a copy of the running program under another name, which leaves the original
    // free to be replaced. Its arguments are the mode, the program's process id, the package, the
    // program to replace and the log.
    auto const helper = updates_dir(data) / "helper" / "ZentavoroUpdater.exe";
    ASSERT_EQ(helpers.size(), 1u);
    EXPECT_EQ(helpers[0].first, helper);
    EXPECT_EQ(helpers[0].second,
              (std::vector<std::string>{"--self-update", "4242",
                                        (updates_dir(data) / "green.zip").string(), exe.string(),
                                        (updates_dir(data) / "self_update.log").string()}));
    EXPECT_EQ(read_file(helper), "running program");
    // The old log is cleared away by the apply; the helper here is only recorded and writes none,
    // so the file stays absent.
    EXPECT_FALSE(fs::exists(updates_dir(data) / "self_update.log"));
    EXPECT_EQ(read_file(updates_dir(data) / "launcher.log"),
              "spawned native self-update helper pid=5150\n");
    EXPECT_EQ(exits, 1);

    ASSERT_TRUE(apply("green"));  // the log is rewritten, not appended to
    EXPECT_EQ(read_file(updates_dir(data) / "launcher.log"),
              "spawned native self-update helper pid=5150\n");
}

TEST_F(ApplyTest, InstallerStartsDetachedAndTheProgramRunsOn) {
    downloaded("setup", "setup.exe");
    auto const result = apply("setup");
    ASSERT_TRUE(result) << error_message(result);
    EXPECT_EQ(*result, (Json{{"hint", "安装程序已启动，请按提示完成安装；完成后软件将使用新版本。"},
                             {"mode", "setup"}}));
    // A start does not use up the download: the same package can be applied again.
    ASSERT_TRUE(apply("setup"));
    EXPECT_EQ(installers, (std::vector<fs::path>{updates_dir(data) / "setup.exe",
                                                 updates_dir(data) / "setup.exe"}));
    EXPECT_NE(fs::status(updates_dir(data) / "setup.exe").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(helpers.empty());
}

TEST_F(ApplyTest, OnlyAPackageVerifiedInThisRunIsInstalled) {
    // A file alone is not enough, as no progress entry of this run vouches for its content.
    write_file(updates_dir(data) / "green.zip", "left from an earlier run");
    EXPECT_EQ(error_message(apply("green")), "请先下载更新包");

    // The green file still exists, but its entry is not kDone.
    progress.set({"green", kError, "SHA256 校验失败", 5, 5, 0});
    EXPECT_EQ(error_message(apply("green")), "请先下载更新包");

    // The reverse: a finished entry whose file has gone.
    downloaded("setup", "setup.exe");
    fs::remove(updates_dir(data) / "setup.exe");
    EXPECT_EQ(error_message(apply("setup")), "请先下载更新包");

    auto const unknown = apply("portable");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().status, 400u);
    EXPECT_EQ(unknown.error().message, "package 只能是 green 或 setup");
    EXPECT_TRUE(helpers.empty());
    EXPECT_TRUE(installers.empty());
}

TEST_F(ApplyTest, StartFailuresAre500s) {
    downloaded("green", "green.zip");
    downloaded("setup", "setup.exe");
    start_error = "Permission denied";
    auto const helper = apply("green");
    ASSERT_FALSE(helper);
    EXPECT_EQ(helper.error().status, 500u);
    EXPECT_EQ(helper.error().message, "启动自更新程序失败: Permission denied");
    // The program must keep running when no helper was started, or nothing would bring it back.
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(fs::exists(updates_dir(data) / "launcher.log"));
    EXPECT_EQ(error_message(apply("setup")), "启动安装程序失败: Permission denied");

    start_error.reset();
    // Without the program file there is nothing to copy as the helper. Only the start of the
    // message is compared, since the rest depends on the cause.
    fs::remove(exe);
    EXPECT_TRUE(error_message(apply("green")).starts_with("准备自更新程序失败: "));
    auto no_path = actions();
    no_path.executable_path = []() -> Result<fs::path> { return fail("gone"); };
    EXPECT_EQ(error_message(apply_package("green", data, progress, no_path)),
              "获取当前程序路径失败: gone");
}

}  // namespace
}  // namespace zv::test
