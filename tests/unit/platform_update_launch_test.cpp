// The command lines and creation flags with which an update starts its processes.

#include <gtest/gtest.h>

#include "platform/self_update_command.h"
#include "platform/windows_commands.h"

namespace zv::test {
using namespace zv::platform;
using namespace zv::platform::windows;
namespace {

TEST(UpdateLaunch, HelperGetsFiveArgumentsThePidSecond) {
    auto const launch = self_update_helper_launch(
        "C:\\data\\updates\\helper\\ZentavoroUpdater.exe", 4242, "C:\\data\\updates\\green.zip",
        "C:\\app\\Zentavoro.exe", "C:\\data\\updates\\self_update.log");
    EXPECT_EQ(launch.command.program, "C:\\data\\updates\\helper\\ZentavoroUpdater.exe");
    EXPECT_EQ(
        launch.command.args,
        (std::vector<std::string>{"--self-update", "4242", "C:\\data\\updates\\green.zip",
                                  "C:\\app\\Zentavoro.exe", "C:\\data\\updates\\self_update.log"}));
    EXPECT_EQ(launch.creation_flags, 0x08000000u);
}

TEST(UpdateLaunch, InstallerIsDetachedTheRestartHasNoWindow) {
    EXPECT_EQ(installer_launch("C:\\data\\updates\\setup.exe"),
              (ProcessLaunch{{"C:\\data\\updates\\setup.exe", {}}, 0x00000008u}));
    EXPECT_EQ(updated_program_launch("C:\\app\\Zentavoro.exe"),
              (ProcessLaunch{{"C:\\app\\Zentavoro.exe", {}}, 0x08000000u}));
}

TEST(UpdateLaunch, ArgumentsKeepThePidInDecimal) {
    EXPECT_EQ(self_update_arguments(0, "p", "t", "l"),
              (std::vector<std::string>{"--self-update", "0", "p", "t", "l"}));
    EXPECT_EQ(self_update_arguments(4294967295u, "p", "t", "l")[1], "4294967295");
}

}  // namespace
}  // namespace zv::test
