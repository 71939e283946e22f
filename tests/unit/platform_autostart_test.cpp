#include <gtest/gtest.h>

#include "platform/linux/desktop_entry.h"
#include "platform/platform.h"
#include "support/file_bytes.h"
#include "support/platform_test_env.h"
#include "support/temp_dir.h"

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
             Case{"/x/%f %u", R"("/x/%%f %%u")"},
             Case{"/home/李雷/报关 工具/zv", R"("/home/李雷/报关 工具/zv")"},
             Case{"/x/a'b \"c\" \\d %e", R"("/x/a'b \\"c\\" \\\\d %%e")"},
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
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    auto const entry = dir.path() / "autostart" / kAutostartEntryName;

    ASSERT_TRUE(register_autostart("/opt/zv dir/zentavoro"));
    ASSERT_TRUE(register_autostart("/opt/zv dir/zentavoro"));  // twice overwrites
    EXPECT_EQ(read_file(entry),
              "[Desktop Entry]\nType=Application\nName=Zentavoro\nTerminal=false\n"
              "X-GNOME-Autostart-enabled=true\nExec=\"/opt/zv dir/zentavoro\"\n");

    ASSERT_TRUE(unregister_autostart());
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(unregister_autostart());  // nothing there is no error
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(entry.parent_path()), {}), 0);
}

TEST(DesktopEntry, ExecIsReadFromTheEntryGroupOnly) {
    EXPECT_EQ(exec_value_of(autostart_entry_text(R"("/a b/zv")")), R"("/a b/zv")");
    EXPECT_EQ(exec_value_of("[Other]\nExec=x\n[Desktop Entry]\nName=Z\nExec=y"), "y");
    EXPECT_EQ(exec_value_of("[Desktop Entry]\nName=Z\n"), std::nullopt);
    EXPECT_EQ(exec_value_of(""), std::nullopt);
}

TEST(Autostart, StateIsReadBackFromTheEntry) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    std::filesystem::path const program = "/opt/zv dir/it's 100%/zentavoro";

    EXPECT_FALSE(*is_autostart_registered(program));
    ASSERT_TRUE(register_autostart(program));
    EXPECT_TRUE(*is_autostart_registered(program));
    EXPECT_FALSE(*is_autostart_registered("/elsewhere/zentavoro"));  // another copy's entry
    ASSERT_TRUE(unregister_autostart());
    EXPECT_FALSE(*is_autostart_registered(program));
}

TEST(Autostart, UnknownExecutableWritesNoEntry) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    EXPECT_FALSE(register_autostart(""));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "autostart" / kAutostartEntryName));
}

TEST(Autostart, FallsBackToHomeConfigWithoutXdgConfigHome) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", dir.path().string());
    ASSERT_TRUE(register_autostart("/opt/zv/zentavoro"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / ".config" / "autostart" /
                                                 kAutostartEntryName));
}

TEST(Autostart, RegisterReportsAFolderItCannotMake) {
    TempDir dir;
    write_file(dir.path() / "autostart", "a file where the folder belongs");
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    EXPECT_FALSE(register_autostart("/opt/zv/zentavoro"));
}

}  // namespace
}  // namespace zv::test
