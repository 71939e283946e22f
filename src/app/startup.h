#pragma once
// The start-up values main reads from its command line and environment, and the data folders.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/self_update_command.h"
#include "services/self_update.h"
#include "util/result.h"

namespace zv::app {

inline constexpr char kPortVariable[] = "ZENTAVORO_PORT";
using platform::kSelfUpdateSwitch;

// ASCII digits with at most one leading "+", up to 65535; anything else gives 17890.
[[nodiscard]] std::uint16_t parse_port(std::optional<std::string_view> variable);

// The same grammar up to 4294967295; anything else gives 0.
[[nodiscard]] std::uint32_t parse_parent_pid(std::string_view text);

// The helper's arguments when the command line (program first) asks for the helper mode:
// at least four arguments after the program, the first of them "--self-update".
[[nodiscard]] std::optional<services::SelfUpdateArgs> parse_helper_args(
    const std::vector<std::string>& args);

// The folder of the executable, or "." when it is unknown or has no parent.
[[nodiscard]] std::filesystem::path base_folder(const Result<std::filesystem::path>& executable);

// DataDir, its "uploads" and "backups"; the system's error text at the first failure.
[[nodiscard]] Status create_data_folders(const std::filesystem::path& data_dir);

// The helper copy that an update leaves behind; a failure to remove it is ignored.
[[nodiscard]] std::filesystem::path leftover_helper_path(const std::filesystem::path& data_dir);
void remove_leftover_helper(const std::filesystem::path& data_dir);

// A line on standard error, outside the logger and its filter.
void print_error_line(std::string_view text);

}  // namespace zv::app
