// The self-update helper with its waits, lock probes, copies and starts injected.

#include <gtest/gtest.h>

#include <regex>

#include "platform/platform.h"
#include "services/self_update.h"
#include "services/update/helper_log.h"
#include "services/update/package_archive.h"
#include "support/platform_test_env.h"
#include "support/update_service.h"
#include "support/zip_builder.h"

namespace zv::test {
using namespace zv::services;
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kOld[] = "old program bytes";
constexpr char kNew[] = "new program bytes, a little longer";
constexpr std::uint32_t kRestartedPid = 777;

struct Start {
    fs::path program;
    fs::path working_dir;
    friend bool operator==(const Start&, const Start&) = default;
};

struct HelperTest : ::testing::Test {
    TempDir scratch;
    fs::path const app = scratch.path() / "app";
    fs::path const target = app / "Zentavoro.exe";
    fs::path const backup = app / "Zentavoro.exe.old";
    fs::path const work = app / "updates_tmp";
    fs::path const package = scratch.path() / "green.zip";
    fs::path const log_file = scratch.path() / "self_update.log";

    std::chrono::milliseconds slept{0};
    int probes = 0;
    std::function<bool(int probe)> locked = [](int) { return false; };
    std::function<Status(const fs::path&, const fs::path&)> copy =
        [](const fs::path& from, const fs::path& to) { return platform::copy_over(from, to); };
    std::vector<Start> starts;
    std::optional<std::string> start_error;

    void SetUp() override {
        fs::create_directories(app);
        write_file(target, kOld);
        write_zip(package, {{"Zentavoro.exe", kNew}, {"readme.txt", "hello"}});
    }

    [[nodiscard]] HelperActions actions() {
        HelperActions a;
        a.sleep = [this](std::chrono::milliseconds d) { slept += d; };
        a.is_locked = [this](const fs::path& file) {
            EXPECT_EQ(file, target);
            return locked(++probes);
        };
        a.copy_over = [this](const fs::path& from, const fs::path& to) { return copy(from, to); };
        a.start = [this](const fs::path& program, const fs::path& dir) -> Result<std::uint32_t> {
            starts.push_back({program, dir});
            if (start_error) return fail(*start_error);
            return kRestartedPid;
        };
        a.own_pid = [] { return 4321u; };
        return a;
    }

    [[nodiscard]] Status run() {
        return run_self_update(
            {.parent_pid = 99, .package = package, .target = target, .log_file = log_file},
            actions());
    }

    // The log's messages without their time stamps.
    [[nodiscard]] std::vector<std::string> log_messages() const {
        std::vector<std::string> messages;
        std::istringstream in(read_file(log_file));
        std::regex const line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} (.*))");
        for (std::string text; std::getline(in, text);) {
            std::smatch match;
            EXPECT_TRUE(std::regex_match(text, match, line)) << text;
            messages.push_back(match[1]);
        }
        return messages;
    }

    [[nodiscard]] std::vector<std::string> opening_lines() const {
        return {"=== native self-update helper start (pid=4321) ===",
                "parent_pid=99 pkg=" + package.string() + " target=" + target.string(),
                "wait for parent done",
                "target exe unlocked",
                "extracted new exe",
                "new exe sha=" + sha256_hex(kNew),
                "backup created"};
    }
};

[[nodiscard]] std::vector<std::string> operator+(std::vector<std::string> a,
                                                 const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(HelperTest, ReplacesRestartsAndCleansUp) {
    auto const result = run();
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(read_file(target), kNew);
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(starts, (std::vector<Start>{{target, app}}));
    EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_TRUE(fs::is_regular_file(package)) << "the package stays";
    auto const closing =
        std::vector<std::string>{"replaced on attempt 1", "post-replace sha=" + sha256_hex(kNew),
                                 "restarted pid=777", "=== self-update done ==="};
    EXPECT_EQ(log_messages(), opening_lines() + closing);
    EXPECT_EQ(slept, 2000ms);
}

TEST_F(HelperTest, TargetLockedThroughoutAborts) {
    locked = [](int) { return true; };
    auto const result = run();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "目标程序仍被占用");
    EXPECT_EQ(probes, 60);
    EXPECT_EQ(slept, 2000ms + 60 * 500ms);
    EXPECT_EQ(log_messages().back(), "ERROR: target exe locked after 30s, abort");
    EXPECT_EQ(read_file(target), kOld);
    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(starts.empty());
}

TEST_F(HelperTest, TargetReleasedLaterGoesOn) {
    locked = [](int probe) { return probe <= 20; };  // about ten seconds
    ASSERT_TRUE(run());
    EXPECT_EQ(slept, 2000ms + 20 * 500ms);
    for (auto const& message : log_messages())
        EXPECT_FALSE(message.starts_with("ERROR")) << message;
}

TEST_F(HelperTest, DamagedEntryLeavesTheOldProgram) {
    std::string const payload(4000, 'N');
    auto bytes = zip_bytes({{"Zentavoro.exe", payload, /*stored=*/true}});
    auto const at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2000] = 'X';  // the CRC-32 in the headers no longer matches
    write_file(package, bytes);

    auto const result = run();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("解压写入失败: ")) << result.error();
    EXPECT_EQ(read_file(target), kOld);
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(log_messages().back(), "target exe unlocked");
}

TEST_F(HelperTest, PackageFailuresHaveTheirTexts) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no package file
        std::string message;               // the beginning of it
    };
    std::vector<Case> const cases{
        {"missing", std::nullopt, "打开更新包失败: "},
        {"not a ZIP", std::string("MZ not an archive at all"), "解析更新包失败: "},
        {"in a sub-folder", zip_bytes({{"bin/Zentavoro.exe", kNew}}),
         "更新包缺少 Zentavoro.exe: No such file"},
        {"other case", zip_bytes({{"zentavoro.exe", kNew}}),
         "更新包缺少 Zentavoro.exe: No such file"},
        {"no executable", zip_bytes({{"readme.txt", "x"}}),
         "更新包缺少 Zentavoro.exe: No such file"},
        {"parent step", zip_bytes({{"Zentavoro.exe", kNew}, {"../evil", "x"}}),
         "解析更新包失败: entry name leaves the package folder: ../evil"},
        {"absolute", zip_bytes({{"Zentavoro.exe", kNew}, {"/tmp/evil", "x"}}),
         "解析更新包失败: entry name leaves the package folder: /tmp/evil"},
        {"drive letter", zip_bytes({{"Zentavoro.exe", kNew}, {"C:evil.exe", "x"}}),
         "解析更新包失败: entry name leaves the package folder: C:evil.exe"},
    };
    for (auto const& c : cases) {
        fs::remove(package);
        if (c.bytes) write_file(package, *c.bytes);
        auto const result = run();
        ASSERT_FALSE(result) << c.name;
        EXPECT_TRUE(result.error().starts_with(c.message)) << c.name << ": " << result.error();
        EXPECT_EQ(read_file(target), kOld) << c.name;
        EXPECT_TRUE(fs::is_empty(work)) << c.name;
        EXPECT_FALSE(fs::exists(scratch.path() / "evil")) << c.name;
        EXPECT_TRUE(starts.empty()) << c.name;
    }
}

TEST_F(HelperTest, ReplacementFailingTwiceThenSucceeding) {
    int copies = 0;
    copy = [&copies](const fs::path& from, const fs::path& to) -> Status {
        if (++copies <= 2) return fail("Text file busy");
        return platform::copy_over(from, to);
    };
    ASSERT_TRUE(run());
    auto const messages = log_messages();
    EXPECT_EQ(std::vector<std::string>(messages.begin() + 7, messages.begin() + 10),
              (std::vector<std::string>{"replace attempt 1 failed: Text file busy",
                                        "replace attempt 2 failed: Text file busy",
                                        "replaced on attempt 3"}));
    EXPECT_EQ(slept, 2000ms + 2 * 400ms);
    EXPECT_EQ(read_file(target), kNew);
}

TEST_F(HelperTest, LockedAttemptsCountWithoutALogLine) {
    locked = [](int probe) { return probe >= 2 && probe <= 4; };  // the first unlock probe passes
    ASSERT_TRUE(run());
    EXPECT_EQ(log_messages()[7], "replaced on attempt 4");
    EXPECT_EQ(slept, 2000ms + 3 * 400ms);
}

TEST_F(HelperTest, EveryAttemptFailingRollsBackAndStartsTheOldOne) {
    copy = [this](const fs::path& from, const fs::path& to) -> Status {
        if (from == backup) return platform::copy_over(from, to);
        return fail("Permission denied");
    };
    auto const result = run();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "替换失败，已回滚");
    auto const messages = log_messages();
    EXPECT_EQ(messages[7], "replace attempt 1 failed: Permission denied");
    EXPECT_EQ(messages[36], "replace attempt 30 failed: Permission denied");
    EXPECT_EQ(messages[37], "ERROR: all replace attempts failed, rolling back");
    EXPECT_EQ(messages[38], "restarted previous exe pid=777");
    EXPECT_EQ(read_file(target), kOld);
    EXPECT_EQ(read_file(backup), kOld);
    EXPECT_EQ(starts, (std::vector<Start>{{target, app}}));
}

TEST_F(HelperTest, HashMismatchRollsBackAndStartsTheOldOne) {
    copy = [this](const fs::path& from, const fs::path& to) -> Status {
        if (from == backup) return platform::copy_over(from, to);
        write_file(to, "damaged on the way");
        return {};
    };
    auto const result = run();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "校验失败，已回滚");
    auto const closing =
        std::vector<std::string>{"replaced on attempt 1",
                                 "ERROR: sha mismatch " + sha256_hex("damaged on the way") +
                                     " != " + sha256_hex(kNew) + ", rolling back",
                                 "restarted previous exe pid=777"};
    EXPECT_EQ(log_messages(), opening_lines() + closing);
    EXPECT_EQ(read_file(target), kOld);
    EXPECT_EQ(read_file(backup), kOld);
    EXPECT_TRUE(fs::exists(work / "Zentavoro.exe"));
    EXPECT_EQ(starts, (std::vector<Start>{{target, app}}));
}

TEST_F(HelperTest, RestartFailureKeepsBackupAndWorkFolder) {
    start_error = "No such file or directory";
    auto const result = run();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "重启失败: No such file or directory");
    EXPECT_EQ(log_messages().back(), "ERROR: restart failed: No such file or directory");
    EXPECT_EQ(read_file(target), kNew);
    EXPECT_EQ(read_file(backup), kOld);
    EXPECT_TRUE(fs::exists(work / "Zentavoro.exe"));
}

TEST_F(HelperTest, TargetWithoutFolderWorksInTheCurrentOne) {
    struct CurrentDir {
        fs::path old = fs::current_path();
        ~CurrentDir() { fs::current_path(old); }
    } restore;
    fs::current_path(app);
    auto const result = run_self_update(
        {.parent_pid = 0, .package = package, .target = "Zentavoro.exe", .log_file = log_file},
        [this] {
            auto a = actions();
            a.is_locked = [](const fs::path&) { return false; };
            return a;
        }());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(read_file(target), kNew);
    EXPECT_EQ(starts, (std::vector<Start>{{"Zentavoro.exe", "."}}));
}

TEST(HelperLog, TimeStampsAreNineteenCharactersInUtc) {
    using std::chrono::system_clock;
    EXPECT_EQ(update::log_time_stamp(system_clock::time_point{}), "1970-01-01 00:00:00");
    EXPECT_EQ(update::log_time_stamp(system_clock::time_point{} - 5s), "1970-01-01 00:00:00");
    EXPECT_EQ(update::log_time_stamp(system_clock::from_time_t(1772698150) + 999ms),
              "2026-03-05 08:09:10");
}

TEST(HelperLog, LinesAreAppended) {
    TempDir scratch;
    auto const file = scratch.path() / "log.txt";
    update::append_log_line(file, "one");
    update::append_log_line(file, "two");
    update::append_log_line(scratch.path() / "missing" / "log.txt", "ignored");
    std::regex const lines(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d one\n\d{4}-\d\d-\d\d \d\d:\d\d:\d\d two\n)");
    EXPECT_TRUE(std::regex_match(read_file(file), lines)) << read_file(file);
}

TEST(PackageArchive, EscapingEntryNames) {
    struct Case {
        const char* name;
        bool escaping;
    };
    for (auto const& c : {
             Case{"Zentavoro.exe", false},
             Case{"dir/file.txt", false},
             Case{"a..b", false},
             Case{"...", false},
             Case{"dir/", false},
             Case{"..", true},
             Case{"../x", true},
             Case{"a/../../x", true},
             Case{"a\\..\\x", true},
             Case{"/etc/passwd", true},
             Case{"\\\\server\\x", true},
             Case{"C:x", true},
             Case{"c:\\x", true},
             Case{"1:x", false},
         }) {
        EXPECT_EQ(update::is_escaping_entry_name(c.name), c.escaping) << c.name;
    }
}

}  // namespace
}  // namespace zv::test
