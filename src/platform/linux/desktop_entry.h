#pragma once
// The XDG autostart entry: where it lives and what it holds.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace zv::platform::linux_impl {

inline constexpr char kAutostartEntryName[] = "zentavoro.desktop";

// The Exec value that starts the executable without arguments, quoted and escaped for a
// desktop entry; refused for a path that is not UTF-8 or holds control characters.
[[nodiscard]] Result<std::string> desktop_entry_exec(const std::filesystem::path& executable);

[[nodiscard]] std::string autostart_entry_text(std::string_view exec_value);

// The value of the entry's Exec key in its [Desktop Entry] group, as written (escapes kept).
[[nodiscard]] std::optional<std::string> exec_value_of(std::string_view entry_text);

// $XDG_CONFIG_HOME/autostart (when set and absolute), else $HOME/.config/autostart.
[[nodiscard]] Result<std::filesystem::path> autostart_dir(
    std::optional<std::string_view> xdg_config_home, std::optional<std::string_view> home);

}  // namespace zv::platform::linux_impl
