/*
 * Checks the text of log lines, the rule for switching colours off and the parsing of the log
 * filter variable. The line tests pass a fixed UTC time and compare whole strings, so padding and
 * escape codes count too. The filter tests parse a variable and then ask which level results for a
 * target. No logger is set up, as the functions are called directly.
 */
#include <gtest/gtest.h>

#include "app/logging.h"

namespace zv::test {
using namespace zv::app;
namespace {

using namespace std::chrono;

// Adds the offset to midnight of the day; the cast is needed because the clock's own tick may
// differ from a microsecond.
[[nodiscard]] system_clock::time_point at(sys_days day, microseconds offset) {
    return system_clock::time_point(
        duration_cast<system_clock::duration>(day.time_since_epoch() + offset));
}

TEST(LogLine, PlainLineHasTimeLevelAndMessage) {
    auto const time = at(2026y / 3 / 5, hours(8) + minutes(9) + seconds(10) + microseconds(123456));
    struct Case {
        spdlog::level::level_enum level;
        const char* line;
    };
    // Level names are right-aligned to five characters, so INFO and WARN have two spaces before
    // them and the others one.
    for (auto const& c : {
             Case{spdlog::level::trace, "2026-03-05T08:09:10.123456Z TRACE 消息"},
             Case{spdlog::level::debug, "2026-03-05T08:09:10.123456Z DEBUG 消息"},
             Case{spdlog::level::info, "2026-03-05T08:09:10.123456Z  INFO 消息"},
             Case{spdlog::level::warn, "2026-03-05T08:09:10.123456Z  WARN 消息"},
             Case{spdlog::level::err, "2026-03-05T08:09:10.123456Z ERROR 消息"},
         }) {
        EXPECT_EQ(format_log_line(time, c.level, "消息", false), c.line);
    }
}

// The 42 microseconds must come out as .000042, not .42, and an empty message still leaves the
// space after the level.
TEST(LogLine, FractionIsZeroPaddedToSixDigits) {
    EXPECT_EQ(format_log_line(
                  at(1999y / 12 / 31, hours(23) + minutes(59) + seconds(59) + microseconds(42)),
                  spdlog::level::info, "x", false),
              "1999-12-31T23:59:59.000042Z  INFO x");
    EXPECT_EQ(format_log_line(at(1970y / 1 / 1, microseconds(0)), spdlog::level::info, "", false),
              "1970-01-01T00:00:00.000000Z  INFO ");
}

// The padding space of INFO and WARN lies inside the colour codes, while the separating spaces lie
// outside.
TEST(LogLine, ColouredLineDimsTheTimeAndColoursTheLevel) {
    auto const time = at(2026y / 3 / 5, seconds(1));
    EXPECT_EQ(format_log_line(time, spdlog::level::info, "ok", true),
              "\x1b[2m2026-03-05T00:00:01.000000Z\x1b[0m \x1b[32m INFO\x1b[0m ok");
    EXPECT_EQ(format_log_line(time, spdlog::level::warn, "w", true),
              "\x1b[2m2026-03-05T00:00:01.000000Z\x1b[0m \x1b[33m WARN\x1b[0m w");
    EXPECT_EQ(format_log_line(time, spdlog::level::err, "e", true),
              "\x1b[2m2026-03-05T00:00:01.000000Z\x1b[0m \x1b[31mERROR\x1b[0m e");
}

TEST(LogColours, OnlyANonEmptyNoColorTurnsThemOff) {
    EXPECT_TRUE(colours_wanted(std::nullopt));
    EXPECT_TRUE(colours_wanted(""));
    EXPECT_FALSE(colours_wanted("1"));
    // The value is not read as a number or a flag: "0" is non-empty and so turns colours off just
    // as "1" does.
    EXPECT_FALSE(colours_wanted("0"));
}

TEST(LogFilter, LevelOfOurTargetForEachVariable) {
    struct Case {
        std::optional<std::string_view> variable;
        LogLevel level;
    };
    // An unset variable gives Info, but a set one without directives gives Off. A bare level
    // applies to targets without a directive of their own, so "error,corvath=debug" gives Debug in
    // either order. A target without a level means Trace.
    for (auto const& c : {
             Case{std::nullopt, LogLevel::Info},
             Case{"", LogLevel::Off},
             Case{" , ", LogLevel::Off},
             Case{"debug", LogLevel::Debug},
             Case{"WARN", LogLevel::Warn},
             Case{"corvath=trace", LogLevel::Trace},
             Case{"corvath", LogLevel::Trace},
             Case{"error,corvath=debug", LogLevel::Debug},
             Case{"corvath=debug,error", LogLevel::Debug},
             Case{"other=trace", LogLevel::Off},
             Case{"other=trace,info", LogLevel::Info},
             Case{"corv=warn,corvath=error", LogLevel::Error},
             Case{"off", LogLevel::Off},
             Case{"info, corvath=warn ", LogLevel::Warn},
             // One malformed directive sets the whole variable aside.
             Case{"error,=info", LogLevel::Info},
             Case{"error,corvath=loud", LogLevel::Info},
             Case{"error,corvath=", LogLevel::Info},
             Case{"error,a=b=c", LogLevel::Info},
             Case{"error,[span]", LogLevel::Info},
             Case{"error,two words", LogLevel::Info},
             Case{"error\xff", LogLevel::Info},
         }) {
        // The malformed cases start with "error", so a parser that kept the good part would give
        // Error; Info shows that the default was used instead.
        EXPECT_EQ(parse_log_filter(c.variable).level_for(kLogTarget), c.level)
            << (c.variable ? std::string(*c.variable) : "(unset)");
    }
}

TEST(LogFilter, DefaultNamesOnlyOurTarget) {
    auto const filter = default_log_filter();
    EXPECT_EQ(filter.level_for("corvath"), LogLevel::Info);
    EXPECT_EQ(filter.level_for("something_else"), LogLevel::Off);
    // "x" is no level name, so it is taken as a target with Trace.
    EXPECT_EQ(parse_log_filter("corvath=debug,x").directives,
              (std::vector<LogDirective>{{"corvath", LogLevel::Debug}, {"x", LogLevel::Trace}}));
}

}  // namespace
}  // namespace zv::test
