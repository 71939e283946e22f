#pragma once
// Telling dates and durations from plain numbers by a cell's number format, for the formats
// that store a date as a number (xlsx, xlsb, xls).

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/spreadsheet/cell.h"

namespace zv::services::spreadsheet {

enum class FormatKind { Number, DateTime, Duration };

// Built-in format ids, the East Asian and Thai date formats among them.
[[nodiscard]] FormatKind builtin_format_kind(std::uint32_t format_id);
// A custom format code such as yyyy"年"m"月"d"日" or [h]:mm:ss.
[[nodiscard]] FormatKind format_code_kind(std::string_view code);

// The workbook's formats and its cell styles (xf records), each naming one format.
class NumberFormats {
public:
    void define_format(std::uint32_t format_id, std::string_view code);
    void add_cell_style(std::uint32_t format_id);
    // The workbook counts its days from 1904-01-01 (day 0) instead of the 1900 system's.
    void use_1904_dates() { dates_1904_ = true; }

    [[nodiscard]] FormatKind style_kind(std::uint32_t style_index) const;
    // A number as its cell style presents it: a number, or a date/time serial in the 1900
    // date system whichever system the workbook uses.
    [[nodiscard]] Cell number_cell(double value, std::uint32_t style_index) const;

private:
    [[nodiscard]] FormatKind format_kind(std::uint32_t format_id) const;
    std::unordered_map<std::uint32_t, FormatKind> custom_;
    std::vector<std::uint32_t> style_formats_;
    bool dates_1904_ = false;
};

}  // namespace zv::services::spreadsheet
