#pragma once
// The command line with which a program starts its self-update helper, as plain data.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv::platform {

inline constexpr char kSelfUpdateSwitch[] = "--self-update";

// "--self-update", the parent's process id in decimal, the package, the target, the log file.
[[nodiscard]] std::vector<std::string> self_update_arguments(std::uint32_t parent_pid,
                                                             std::string_view package,
                                                             std::string_view target,
                                                             std::string_view log_file);

}  // namespace zv::platform
