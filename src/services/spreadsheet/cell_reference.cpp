/*
 * Turns "B12"-style text into a row and column index, both from 0. The letters are read as a
 * base-26 number without a zero digit, and all that follows them goes to the row parser, so "B12x"
 * fails.
 */
#include "services/spreadsheet/cell_reference.h"

namespace zv::services::spreadsheet {

namespace {

// Far past any sheet's size, so that accumulating digits never overflows.
constexpr std::uint64_t kPositionCeiling = std::uint64_t{1} << 40;

}  // namespace

std::optional<std::uint64_t> parse_row_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char const c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the next multiplication by 10 starts from at most 2^40 and
        // fits 64 bits.
        if (value > kPositionCeiling) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return value - 1;
}

std::optional<CellPosition> parse_cell_reference(std::string_view reference) {
    std::size_t i = 0;
    std::uint64_t column = 0;
    while (i < reference.size()) {
        char c = reference[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        // A counts as 1: "AB" gives 1 * 26 + 2 = 28, column index 27.
        column = column * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
        if (column > kPositionCeiling) return std::nullopt;
        ++i;
    }
    if (i == 0) return std::nullopt;
    auto const row = parse_row_number(reference.substr(i));
    if (!row) return std::nullopt;
    return CellPosition{*row, column - 1};
}

}  // namespace zv::services::spreadsheet
