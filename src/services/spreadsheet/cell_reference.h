#pragma once
// "B12"-style cell references of the Office Open formats.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zv::services::spreadsheet {

struct CellPosition {
    std::uint64_t row = 0;     // from 0
    std::uint64_t column = 0;  // from 0
};

// Letters then digits, both required; nullopt when the text is no reference.
[[nodiscard]] std::optional<CellPosition> parse_cell_reference(std::string_view reference);
// A positive decimal row number (as in <row r="12">), turned into a row index from 0.
[[nodiscard]] std::optional<std::uint64_t> parse_row_number(std::string_view text);

}  // namespace zv::services::spreadsheet
