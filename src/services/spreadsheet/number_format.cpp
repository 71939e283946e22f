/*
 * Decides from a cell's style whether its number is a plain number, a date or time, or a duration,
 * and builds the matching cell. Format codes are classified once, when they are defined;
 * number_cell() then goes from style index to format id to kind. Formats and styles must therefore
 * be added before the cells that use them are converted.
 */
#include "services/spreadsheet/number_format.h"

namespace zv::services::spreadsheet {

namespace {

struct IdSpan {
    std::uint32_t first;
    std::uint32_t last;
    FormatKind kind;
};

// 14-22 dates and times; 27-36 and 50-58 the East Asian dates; 45-47 minutes and seconds
// (46 elapsed hours); 71-81 the Thai dates (79 elapsed hours).
constexpr IdSpan kBuiltinDateFormats[] = {
    {14, 22, FormatKind::DateTime}, {27, 36, FormatKind::DateTime}, {45, 45, FormatKind::DateTime},
    {46, 46, FormatKind::Duration}, {47, 47, FormatKind::DateTime}, {50, 58, FormatKind::DateTime},
    {71, 78, FormatKind::DateTime}, {79, 79, FormatKind::Duration}, {80, 81, FormatKind::DateTime},
};

// 1904-01-01 is day 1462 of the 1900 date system.
constexpr double k1904DateOffset = 1462;

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// [h], [mm], [ss]: elapsed time rather than a time of day.
bool is_elapsed_bracket(std::string_view inside) {
    if (inside.empty()) return false;
    char const first = lower(inside.front());
    if (first != 'h' && first != 'm' && first != 's') return false;
    for (char const c : inside)
        if (lower(c) != first) return false;
    return true;
}

}  // namespace

FormatKind builtin_format_kind(std::uint32_t format_id) {
    for (auto const& span : kBuiltinDateFormats)
        if (format_id >= span.first && format_id <= span.last) return span.kind;
    return FormatKind::Number;
}

// Scans for date letters outside literals: "yyyy-mm-dd" is a date, while 0.00" days" is a number
// because the quoted part is skipped.
FormatKind format_code_kind(std::string_view code) {
    bool date_part = false;
    bool elapsed = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char const c = code[i];
        if (c == '"') {
            auto const close = code.find('"', i + 1);
            // An unclosed quote or bracket ends the scan, and what was found before it still
            // counts.
            if (close == std::string_view::npos) break;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is literal (or padding)
        } else if (c == '[') {
            auto const close = code.find(']', i + 1);
            if (close == std::string_view::npos) break;
            if (is_elapsed_bracket(code.substr(i + 1, close - i - 1))) elapsed = true;
            // Other brackets are skipped whole, so the "d" in [Red] is not taken for a day.
            i = close;
        } else {
            char const l = lower(c);
            if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') date_part = true;
        }
    }
    // Elapsed wins over date letters: "[h]:mm:ss" sets both flags and is a duration.
    if (elapsed) return FormatKind::Duration;
    return date_part ? FormatKind::DateTime : FormatKind::Number;
}

// A later definition of the same id replaces the earlier one.
void NumberFormats::define_format(std::uint32_t format_id, std::string_view code) {
    custom_[format_id] = format_code_kind(code);
}

void NumberFormats::add_cell_style(std::uint32_t format_id) {
    // A style's index is its place in the order of these calls, so none may be left out.
    style_formats_.push_back(format_id);
}

FormatKind NumberFormats::format_kind(std::uint32_t format_id) const {
    auto const it = custom_.find(format_id);
    // The workbook's own definition goes before the built-in meaning of an id.
    if (it != custom_.end()) return it->second;
    return builtin_format_kind(format_id);
}

FormatKind NumberFormats::style_kind(std::uint32_t style_index) const {
    // An unknown style leaves the value a plain number.
    if (style_index >= style_formats_.size()) return FormatKind::Number;
    return format_kind(style_formats_[style_index]);
}

Cell NumberFormats::number_cell(double value, std::uint32_t style_index) const {
    auto const kind = style_kind(style_index);
    if (kind == FormatKind::Number) return Float{value};
    // An elapsed time is the same length in either system.
    if (kind == FormatKind::DateTime && dates_1904_) return DateTime{value + k1904DateOffset};
    return DateTime{value};
}

}  // namespace zv::services::spreadsheet
