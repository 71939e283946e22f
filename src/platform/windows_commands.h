#pragma once
// The command lines a Windows layer runs for the desktop services, as plain data so that they
// are built and checked on every platform.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv::platform::windows {

inline constexpr std::uint32_t kCreateNoWindow = 0x08000000;
inline constexpr std::uint32_t kDetachedProcess = 0x00000008;

struct CommandLine {
    std::string program;
    std::vector<std::string> args;
    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// "cmd /C start "" <url>": the empty argument is the window title that "start" expects.
[[nodiscard]] CommandLine open_url_command(std::string_view url);

// PowerShell reading the text to copy from its standard input.
[[nodiscard]] CommandLine clipboard_command();

// A PowerShell single-quoted string literal: each embedded single quote doubled.
[[nodiscard]] std::string powershell_quoted(std::string_view text);

// The Run value under the current user's key; its data is the path in double quotes.
[[nodiscard]] std::string autostart_enable_script(std::string_view executable_path);
[[nodiscard]] std::string autostart_disable_script();

// "powershell -NoProfile -Command <script>".
[[nodiscard]] CommandLine powershell_command(std::string script);

}  // namespace zv::platform::windows
