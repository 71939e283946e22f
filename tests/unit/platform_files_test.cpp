#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "support/platform_test_env.h"

namespace zv::test {
using namespace zv::platform;
namespace {

namespace fs = std::filesystem;

TEST(FileLock, ProbeTellsFreeFromHeldOrMissing) {
    test::TempDir dir;
    auto const file = dir.path() / "target.bin";
    EXPECT_TRUE(is_file_locked(file));  // missing counts as locked

    test::write_file(file, "x");
    EXPECT_FALSE(is_file_locked(file));
    EXPECT_FALSE(is_file_locked(file));  // the probe leaves nothing held

    int const holder = open(file.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_TRUE(is_file_locked(file));
    close(holder);
    EXPECT_FALSE(is_file_locked(file));
}

TEST(FileLock, RunningExecutableIsLocked) {
    auto self = executable_path();
    ASSERT_TRUE(self);
    EXPECT_TRUE(is_file_locked(*self));
}

TEST(CopyOver, ReplacesTheTargetWithTheSourceAndItsMode) {
    test::TempDir dir;
    auto const from = dir.path() / "new.bin";
    auto const to = dir.path() / "old.bin";
    test::write_file(from, "new contents");
    fs::permissions(from, fs::perms::owner_all);
    test::write_file(to, "old and longer contents");

    ASSERT_TRUE(copy_over(from, to));
    EXPECT_EQ(test::read_file(to), "new contents");
    EXPECT_EQ(test::read_file(from), "new contents");
    EXPECT_EQ(fs::status(to).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);  // no staging left
}

TEST(CopyOver, MissingSourceFailsAndLeavesTheTarget) {
    test::TempDir dir;
    auto const to = dir.path() / "old.bin";
    test::write_file(to, "old");
    EXPECT_FALSE(copy_over(dir.path() / "missing.bin", to));
    EXPECT_EQ(test::read_file(to), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

TEST(RenameOver, ReplacesAnExistingFile) {
    test::TempDir dir;
    test::write_file(dir.path() / "a", "A");
    test::write_file(dir.path() / "b", "B");
    ASSERT_TRUE(rename_over(dir.path() / "a", dir.path() / "b"));
    EXPECT_EQ(test::read_file(dir.path() / "b"), "A");
    EXPECT_FALSE(fs::exists(dir.path() / "a"));
    EXPECT_FALSE(rename_over(dir.path() / "a", dir.path() / "b"));
}

}  // namespace
}  // namespace zv::test
