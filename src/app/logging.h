#pragma once
// The process-wide logger: one line per event on standard output, filtered by SPDLOG_LEVEL.

#include <spdlog/common.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::app {

// Every event of this program carries this target.
inline constexpr char kLogTarget[] = "corvath";
inline constexpr char kLogFilterVariable[] = "SPDLOG_LEVEL";

enum class LogLevel { Trace, Debug, Info, Warn, Error, Off };

struct LogDirective {
    std::optional<std::string> target;  // none: applies to every target
    LogLevel level = LogLevel::Trace;
    friend bool operator==(const LogDirective&, const LogDirective&) = default;
};

struct LogFilter {
    std::vector<LogDirective> directives;
    // The most specific directive whose target begins the given one wins; with none, Off.
    [[nodiscard]] LogLevel level_for(std::string_view target) const;
};

// The program's own events at INFO and above, nothing else.
[[nodiscard]] LogFilter default_log_filter();

// Comma-separated directives: "level", "target=level" or "target". An absent variable, text
// that is not UTF-8, or any directive that does not parse gives the default filter.
[[nodiscard]] LogFilter parse_log_filter(std::optional<std::string_view> variable);

// Colours stay on unless NO_COLOR holds a non-empty value.
[[nodiscard]] bool colours_wanted(std::optional<std::string_view> no_color);

// "2026-03-05T08:09:10.123456Z  INFO message", without the line break.
[[nodiscard]] std::string format_log_line(std::chrono::system_clock::time_point time,
                                          spdlog::level::level_enum level, std::string_view message,
                                          bool colours);

// Installs the logger from the environment; call before any other thread starts.
void install_logging();

}  // namespace zv::app
