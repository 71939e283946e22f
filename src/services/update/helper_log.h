#pragma once
// The helper's plain-text log: it runs without a window or standard streams.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace zv::services::update {

// "YYYY-MM-DD HH:MM:SS" in UTC; a time before 1970 counts as 1970-01-01 00:00:00.
[[nodiscard]] std::string log_time_stamp(std::chrono::system_clock::time_point time);

// Appends "<time stamp> <message>\n", creating the file when missing; every error is ignored.
void append_log_line(const std::filesystem::path& log_file, std::string_view message);

}  // namespace zv::services::update
