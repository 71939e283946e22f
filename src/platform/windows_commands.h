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

// A child process as CreateProcess starts it: the command line and its creation flags.
struct ProcessLaunch {
    CommandLine command;
    std::uint32_t creation_flags = 0;
    friend bool operator==(const ProcessLaunch&, const ProcessLaunch&) = default;
};

// The installer of an update: no arguments, detached, not waited for.
[[nodiscard]] ProcessLaunch installer_launch(std::string_view installer);

// The helper copy in its self-update mode, without a window.
[[nodiscard]] ProcessLaunch self_update_helper_launch(std::string_view helper,
                                                      std::uint32_t parent_pid,
                                                      std::string_view package,
                                                      std::string_view target,
                                                      std::string_view log_file);

// The replaced (or restored) executable started by the helper: no arguments, no window.
[[nodiscard]] ProcessLaunch updated_program_launch(std::string_view program);

}  // namespace zv::platform::windows
