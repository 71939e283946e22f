#pragma once
// One typed cell of a worksheet, as every workbook reader delivers it.

#include <cstdint>
#include <string>
#include <variant>

namespace zv::services::spreadsheet {

struct Empty {
    bool operator==(const Empty&) const = default;
};
struct Integer {
    std::int64_t value = 0;
    bool operator==(const Integer&) const = default;
};
struct Float {
    double value = 0;
    bool operator==(const Float&) const = default;
};
struct Text {
    std::string value;
    bool operator==(const Text&) const = default;
};
struct Boolean {
    bool value = false;
    bool operator==(const Boolean&) const = default;
};
// A number shown through a date or time format: days since 1899-12-30, as the 1900 date
// system counts them (a workbook in the 1904 system has its serials moved to match), or the
// length of a duration in days.
struct DateTime {
    double serial = 0;
    bool operator==(const DateTime&) const = default;
};
// A date or time stored as ISO 8601 text (OpenDocument dates, xlsx "d" cells).
struct DateTimeText {
    std::string value;
    bool operator==(const DateTimeText&) const = default;
};
// A duration stored as ISO 8601 text ("PT12H30M0S").
struct DurationText {
    std::string value;
    bool operator==(const DurationText&) const = default;
};
// A formula error such as "#DIV/0!".
struct ErrorValue {
    std::string code;
    bool operator==(const ErrorValue&) const = default;
};

using Cell = std::variant<Empty, Integer, Float, Text, Boolean, DateTime, DateTimeText,
                          DurationText, ErrorValue>;

[[nodiscard]] inline bool is_empty(const Cell& cell) {
    return std::holds_alternative<Empty>(cell);
}

}  // namespace zv::services::spreadsheet
