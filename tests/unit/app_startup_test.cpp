/*
 * Checks the steps taken before the server runs: reading the port, recognising the helper's
 * command line, finding the base folder, creating the data folders and removing a leftover helper.
 * The parsing tests work on plain values and touch no files. The folder tests each use a temporary
 * directory of their own and look at the disk afterwards.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "support/platform_test_env.h"

namespace zv::test {
using namespace zv::app;
namespace {

namespace fs = std::filesystem;

TEST(PortVariable, ParsesDigitsWithOnePlusElseTheDefault) {
    struct Case {
        std::optional<std::string_view> text;
        std::uint16_t port;
    };
    // 0 and leading zeros are accepted, as is a single plus. A minus is refused even in "-0",
    // spaces are not trimmed, and both 65536 and a number too long for 64 bits give the default
    // instead of wrapping.
    for (auto const& c : {
             Case{"8080", 8080},
             Case{"+8080", 8080},
             Case{"0", 0},
             Case{"65535", 65535},
             Case{"00080", 80},
             Case{std::nullopt, 17890},
             Case{"", 17890},
             Case{"+", 17890},
             Case{"-1", 17890},
             Case{"-0", 17890},
             Case{" 8080", 17890},
             Case{"8080 ", 17890},
             Case{"65536", 17890},
             Case{"80a", 17890},
             Case{"++80", 17890},
             Case{"99999999999999999999", 17890},
         }) {
        EXPECT_EQ(parse_port(c.text), c.port) << (c.text ? std::string(*c.text) : "(unset)");
    }
}

TEST(ParentPid, ParsesUnsigned32BitElseZero) {
    struct Case {
        const char* text;
        std::uint32_t pid;
    };
    // 4294967295 is the largest 32-bit value; one more gives 0 and does not wrap or clamp.
    for (auto const& c :
         {Case{"4242", 4242}, Case{"+7", 7}, Case{"4294967295", 4294967295u}, Case{"4294967296", 0},
          Case{"abc", 0}, Case{"-5", 0}, Case{"", 0}, Case{" 1", 0}}) {
        EXPECT_EQ(parse_parent_pid(c.text), c.pid) << c.text;
    }
}

TEST(HelperArgs, FourArgumentsAfterTheSwitchRunTheHelper) {
    auto helper = parse_helper_args(
        {"/app/zentavoro", "--self-update", "4242", "/t/pkg.zip", "/app/app.exe"});
    ASSERT_TRUE(helper);
    // Without a log argument the log is placed in the target's folder, here /app.
    EXPECT_EQ(*helper, (services::SelfUpdateArgs{4242, "/t/pkg.zip", "/app/app.exe",
                                                 "/app/self_update.log"}));
}

TEST(HelperArgs, SixthArgumentIsTheLogAndLaterOnesAreIgnored) {
    auto helper =
        parse_helper_args({"zv", "--self-update", "abc", "pkg", "target", "/logs/u.log", "extra"});
    ASSERT_TRUE(helper);
    // A process id that cannot be read becomes 0 and does not stop the helper from running.
    EXPECT_EQ(*helper, (services::SelfUpdateArgs{0, "pkg", "target", "/logs/u.log"}));
}

TEST(HelperArgs, TargetWithoutFolderLogsBesideTheCurrentFolder) {
    auto helper = parse_helper_args({"zv", "--self-update", "1", "pkg", "app.exe"});
    ASSERT_TRUE(helper);
    // Paths compare by their parts, so the leading "./" is part of what is expected.
    EXPECT_EQ(helper->log_file, fs::path("./self_update.log"));
}

TEST(HelperArgs, TooFewOrAnotherSwitchStartNormally) {
    EXPECT_FALSE(parse_helper_args({"zv", "--self-update", "4242", "/t/pkg.zip"}));
    EXPECT_FALSE(parse_helper_args({"zv"}));
    EXPECT_FALSE(parse_helper_args({"zv", "--self-updat", "1", "p", "t"}));
    // The switch counts only as the first argument after the program name.
    EXPECT_FALSE(parse_helper_args({"zv", "x", "--self-update", "1", "p", "t"}));
}

TEST(BaseFolder, ParentOfTheExecutableElseCurrent) {
    EXPECT_EQ(base_folder(fs::path("/opt/zv/zentavoro")), fs::path("/opt/zv"));
    // A bare file name has an empty parent path, which must become "." to be usable as a folder.
    EXPECT_EQ(base_folder(fs::path("zentavoro")), fs::path("."));
    EXPECT_EQ(base_folder(Result<fs::path>(fail("no /proc"))), fs::path("."));
}

TEST(DataFolders, CreatedWithParentsAndAgainWithoutError) {
    test::TempDir dir;
    auto const data = dir.path() / "nested" / "data";
    ASSERT_TRUE(create_data_folders(data));
    EXPECT_TRUE(fs::is_directory(data / "uploads"));
    EXPECT_TRUE(fs::is_directory(data / "backups"));
    // Only uploads and backups are made here; the updates folder is not.
    EXPECT_FALSE(fs::exists(data / "updates"));
    EXPECT_TRUE(create_data_folders(data));
}

TEST(DataFolders, AFileInTheWayIsReported) {
    test::TempDir dir;
    test::write_file(dir.path() / "data", "");
    auto created = create_data_folders(dir.path() / "data");
    ASSERT_FALSE(created);
    EXPECT_FALSE(created.error().empty());

    // Here the data folder itself is fine and the obstacle is one level down, a file where backups
    // should go.
    fs::create_directory(dir.path() / "data2");
    test::write_file(dir.path() / "data2" / "backups", "");
    EXPECT_FALSE(create_data_folders(dir.path() / "data2"));
}

TEST(LeftoverHelper, RemovedWhenThereAndNoErrorWhenNot) {
    test::TempDir dir;
    auto const helper = leftover_helper_path(dir.path());
    EXPECT_EQ(helper, dir.path() / "updates" / "helper" / "ZentavoroUpdater.exe");
    // Nothing exists yet, not even the updates folder, and the call must simply return.
    remove_leftover_helper(dir.path());
    fs::create_directories(helper.parent_path());
    test::write_file(helper, "old helper");
    remove_leftover_helper(dir.path());
    EXPECT_FALSE(fs::exists(helper));
    // Only the file is removed; its folder stays.
    EXPECT_TRUE(fs::is_directory(helper.parent_path()));
}

}  // namespace
}  // namespace zv::test
