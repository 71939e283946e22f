#include <gtest/gtest.h>

#include "platform/linux/desktop_entry.h"
#include "platform/platform.h"
#include "support/platform_test_env.h"

namespace zv::test {
using namespace zv::platform;
using namespace zv::platform::linux_impl;
namespace {

TEST(DesktopEntry, ExecQuotesAndEscapesThePath) {
    struct Case {
        const char* path;
        const char* exec;
    };
    for (auto const& c : {
             Case{"/opt/zentavoro/zentavoro", R"("/opt/zentavoro/zentavoro")"},
             Case{"/home/a b/zv", R"("/home/a b/zv")"},
             Case{"/x/it's", R"("/x/it's")"},
             Case{"/x/\"q\"", R"("/x/\\"q\\"")"},
             Case{"/x/$HOME`id`", R"("/x/\\$HOME\\`id\\`")"},
             Case{"/x/back\\slash", R"("/x/back\\\\slash")"},
             Case{"/x/100%", R"("/x/100%%")"},
         }) {
        auto exec = desktop_entry_exec(c.path);
        ASSERT_TRUE(exec) << c.path;
        EXPECT_EQ(*exec, c.exec) << c.path;
    }
}

TEST(DesktopEntry, RefusesPathsItCannotWrite) {
    EXPECT_FALSE(desktop_entry_exec("/x/new\nline"));
    EXPECT_FALSE(desktop_entry_exec("/x/\xff\xfe"));
}

TEST(DesktopEntry, FolderFollowsXdgConfigHome) {
    using std::filesystem::path;
    EXPECT_EQ(*autostart_dir("/cfg", "/home/u"), path("/cfg/autostart"));
    EXPECT_EQ(*autostart_dir(std::nullopt, "/home/u"), path("/home/u/.config/autostart"));
    EXPECT_EQ(*autostart_dir("", "/home/u"), path("/home/u/.config/autostart"));
    EXPECT_EQ(*autostart_dir("relative", "/home/u"), path("/home/u/.config/autostart"));
    EXPECT_FALSE(autostart_dir(std::nullopt, std::nullopt));
}

TEST(Autostart, RegisterWritesTheEntryAndUnregisterRemovesIt) {
    test::TempDir dir;
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    auto const entry = dir.path() / "autostart" / kAutostartEntryName;

    ASSERT_TRUE(register_autostart("/opt/zv dir/zentavoro"));
    ASSERT_TRUE(register_autostart("/opt/zv dir/zentavoro"));  // twice overwrites
    EXPECT_EQ(test::read_file(entry),
              "[Desktop Entry]\nType=Application\nName=Zentavoro\nTerminal=false\n"
              "X-GNOME-Autostart-enabled=true\nExec=\"/opt/zv dir/zentavoro\"\n");

    ASSERT_TRUE(unregister_autostart());
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(unregister_autostart());  // nothing there is no error
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(entry.parent_path()), {}), 0);
}

TEST(Autostart, RegisterReportsAFolderItCannotMake) {
    test::TempDir dir;
    test::write_file(dir.path() / "autostart", "a file where the folder belongs");
    test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    EXPECT_FALSE(register_autostart("/opt/zv/zentavoro"));
}

}  // namespace
}  // namespace zv::test
