#include "app/logging.h"

#include <fmt/format.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <array>
#include <cstdlib>

#include "util/text.h"

namespace zv::app {

namespace {

constexpr char kNoColorVariable[] = "NO_COLOR";
constexpr char kDim[] = "\x1b[2m";
constexpr char kReset[] = "\x1b[0m";

struct LevelName {
    std::string_view name;
    LogLevel level;
};
constexpr std::array<LevelName, 6> kLevelNames = {{{"trace", LogLevel::Trace},
                                                   {"debug", LogLevel::Debug},
                                                   {"info", LogLevel::Info},
                                                   {"warn", LogLevel::Warn},
                                                   {"error", LogLevel::Error},
                                                   {"off", LogLevel::Off}}};

[[nodiscard]] std::optional<LogLevel> parse_level(std::string_view text) {
    auto const lower = ascii_lower(text);
    for (auto const& entry : kLevelNames)
        if (entry.name == lower) return entry.level;
    return std::nullopt;
}

[[nodiscard]] bool is_target_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.';
}

[[nodiscard]] bool is_target(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!is_target_char(c)) return false;
    return true;
}

[[nodiscard]] std::optional<LogDirective> parse_directive(std::string_view text) {
    auto const equals = text.find('=');
    if (equals == std::string_view::npos) {
        if (auto level = parse_level(text)) return LogDirective{std::nullopt, *level};
        if (is_target(text)) return LogDirective{std::string(text), LogLevel::Trace};
        return std::nullopt;
    }
    auto const target = text.substr(0, equals);
    auto const level = parse_level(text.substr(equals + 1));
    if (!is_target(target) || !level) return std::nullopt;
    return LogDirective{std::string(target), *level};
}

[[nodiscard]] spdlog::level::level_enum to_spdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Trace:
            return spdlog::level::trace;
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warn:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Off:
            return spdlog::level::off;
    }
    return spdlog::level::off;
}

struct LevelStyle {
    std::string_view name;
    std::string_view colour;
};

[[nodiscard]] LevelStyle style_of(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace:
            return {"TRACE", "\x1b[35m"};
        case spdlog::level::debug:
            return {"DEBUG", "\x1b[34m"};
        case spdlog::level::info:
            return {"INFO", "\x1b[32m"};
        case spdlog::level::warn:
            return {"WARN", "\x1b[33m"};
        default:
            return {"ERROR", "\x1b[31m"};
    }
}

[[nodiscard]] std::string rfc3339_utc_micros(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    auto const micros = floor<microseconds>(time);
    auto const day = floor<days>(micros);
    year_month_day const date{day};
    hh_mm_ss const clock{micros - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", int(date.year()),
                       unsigned(date.month()), unsigned(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count(),
                       clock.subseconds().count());
}

class LineFormatter final : public spdlog::formatter {
public:
    explicit LineFormatter(bool colours) : colours_(colours) {}
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
        auto const line =
            format_log_line(msg.time, msg.level,
                            std::string_view(msg.payload.data(), msg.payload.size()), colours_);
        dest.append(line.data(), line.data() + line.size());
        dest.push_back('\n');
    }
    [[nodiscard]] std::unique_ptr<spdlog::formatter> clone() const override {
        return std::make_unique<LineFormatter>(colours_);
    }

private:
    bool colours_;
};

[[nodiscard]] std::optional<std::string_view> environment(const char* name) {
    char const* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

}  // namespace

LogLevel LogFilter::level_for(std::string_view target) const {
    std::optional<LogLevel> bare;
    std::optional<LogLevel> targeted;
    std::size_t best_length = 0;
    for (auto const& directive : directives) {
        if (!directive.target) {
            bare = directive.level;
        } else if (target.starts_with(*directive.target) &&
                   (!targeted || directive.target->size() >= best_length)) {
            targeted = directive.level;
            best_length = directive.target->size();
        }
    }
    return targeted.value_or(bare.value_or(LogLevel::Off));
}

LogFilter default_log_filter() {
    return LogFilter{{LogDirective{kLogTarget, LogLevel::Info}}};
}

LogFilter parse_log_filter(std::optional<std::string_view> variable) {
    if (!variable || !is_valid_utf8(*variable)) return default_log_filter();
    LogFilter filter;
    std::string_view rest = *variable;
    while (true) {
        auto const comma = rest.find(',');
        auto const piece = trim_ascii(rest.substr(0, comma));
        if (!piece.empty()) {
            auto directive = parse_directive(piece);
            if (!directive) return default_log_filter();
            filter.directives.push_back(std::move(*directive));
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return filter;
}

bool colours_wanted(std::optional<std::string_view> no_color) {
    return !no_color || no_color->empty();
}

std::string format_log_line(std::chrono::system_clock::time_point time,
                            spdlog::level::level_enum level, std::string_view message,
                            bool colours) {
    auto const style = style_of(level);
    auto const stamp = rfc3339_utc_micros(time);
    if (!colours) return fmt::format("{} {:>5} {}", stamp, style.name, message);
    return fmt::format("{}{}{} {}{:>5}{} {}", kDim, stamp, kReset, style.colour, style.name, kReset,
                       message);
}

void install_logging() {
    auto const filter = parse_log_filter(environment(kLogFilterVariable));
    auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    sink->set_formatter(
        std::make_unique<LineFormatter>(colours_wanted(environment(kNoColorVariable))));
    auto logger = std::make_shared<spdlog::logger>(kLogTarget, std::move(sink));
    logger->set_level(to_spdlog(filter.level_for(kLogTarget)));
    logger->flush_on(spdlog::level::trace);
    spdlog::set_default_logger(std::move(logger));
}

}  // namespace zv::app
