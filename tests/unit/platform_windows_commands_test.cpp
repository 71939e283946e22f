#include <gtest/gtest.h>

#include "platform/windows_commands.h"

namespace zv::test {
using namespace zv::platform;
using namespace zv::platform::windows;
namespace {

TEST(WindowsCommands, OpenUrlPassesAnEmptyTitleBeforeTheAddress) {
    EXPECT_EQ(open_url_command("http://127.0.0.1:17890/settings?about=1"),
              (CommandLine{"cmd", {"/C", "start", "", "http://127.0.0.1:17890/settings?about=1"}}));
}

TEST(WindowsCommands, ClipboardReadsStandardInput) {
    EXPECT_EQ(clipboard_command(),
              (CommandLine{"powershell", {"-NoProfile", "-Command", "Set-Clipboard"}}));
}

TEST(WindowsCommands, SingleQuotedLiteralDoublesEmbeddedQuotes) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    for (auto const& c : {Case{"", "''"}, Case{"C:\\data", "'C:\\data'"},
                          Case{"O'Brien's", "'O''Brien''s'"}, Case{"'", "''''"}}) {
        EXPECT_EQ(powershell_quoted(c.text), c.quoted) << c.text;
    }
}

TEST(WindowsCommands, AutostartEnableWritesTheQuotedPath) {
    EXPECT_EQ(autostart_enable_script("C:\\Apps\\Bob's\\Zentavoro.exe"),
              "New-ItemProperty -Path 'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Run' "
              "-Name 'Zentavoro' -Value '\"C:\\Apps\\Bob''s\\Zentavoro.exe\"' "
              "-PropertyType String -Force");
    EXPECT_EQ(autostart_enable_script(""),
              "New-ItemProperty -Path 'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Run' "
              "-Name 'Zentavoro' -Value '\"\"' -PropertyType String -Force");
}

TEST(WindowsCommands, AutostartDisableIgnoresAMissingValue) {
    EXPECT_EQ(
        autostart_disable_script(),
        "Remove-ItemProperty -Path 'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Run' "
        "-Name 'Zentavoro' -ErrorAction SilentlyContinue");
    EXPECT_EQ(powershell_command("Get-Date"),
              (CommandLine{"powershell", {"-NoProfile", "-Command", "Get-Date"}}));
}

}  // namespace
}  // namespace zv::test
