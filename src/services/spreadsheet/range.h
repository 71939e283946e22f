#pragma once
// The used range of a worksheet, kept sparse: only cells that hold a value are stored, so a
// sheet with one cell at A1 and one far away costs two cells, never the rectangle between.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "services/spreadsheet/cell.h"
#include "util/result.h"

namespace zv::services::spreadsheet {

// The largest sheet any of the formats can hold.
inline constexpr std::uint64_t kMaxSheetRows = 1'048'576;
inline constexpr std::uint64_t kMaxSheetColumns = 16'384;
// The most text one cell may hold: no product name or code comes near it.
inline constexpr std::size_t kMaxCellTextBytes = 1024 * 1024;

struct PlacedCell {
    std::uint32_t row = 0;     // absolute, from 0
    std::uint32_t column = 0;  // absolute, from 0
    Cell value;
};

class Range {
public:
    Range() = default;
    // `cells`: sorted by row, then column, one per position, none empty.
    explicit Range(std::vector<PlacedCell> cells);

    [[nodiscard]] bool empty() const { return cells_.empty(); }
    [[nodiscard]] std::uint32_t first_row() const { return first_row_; }
    [[nodiscard]] std::uint32_t first_column() const { return first_column_; }
    [[nodiscard]] std::uint32_t height() const { return height_; }  // rows of the rectangle
    [[nodiscard]] std::uint32_t width() const { return width_; }    // columns of the rectangle

    // Every stored cell, top to bottom and left to right.
    [[nodiscard]] std::span<const PlacedCell> cells() const { return cells_; }
    // The stored cells grouped by row, top to bottom; rows without a cell are left out.
    [[nodiscard]] std::vector<std::span<const PlacedCell>> stored_rows() const;
    // One row of the rectangle (index from its top), a cell per column from left to right.
    [[nodiscard]] std::vector<Cell> row(std::uint32_t index) const;
    // The cell at a position relative to the rectangle's top-left corner.
    [[nodiscard]] const Cell& at(std::uint32_t row_index, std::uint32_t column_index) const;

private:
    std::vector<PlacedCell> cells_;
    std::uint32_t first_row_ = 0;
    std::uint32_t first_column_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t width_ = 0;
};

// Collects a sheet's cells as a reader meets them and enforces the limits that keep a small
// hostile file from costing unbounded memory: positions, cell count, text and rectangle size.
class RangeBuilder {
public:
    // Empty cells are not stored. A later cell at the same position replaces the earlier.
    [[nodiscard]] Status add(std::uint64_t row, std::uint64_t column, Cell value);
    // The number of cells added so far; the next cell's index.
    [[nodiscard]] std::size_t size() const { return cells_.size(); }
    // Gives the text cell at `index` (counted in adding order) its text.
    [[nodiscard]] Status fill_text(std::size_t index, std::string_view text);
    // Fails at once when `count` more cells, holding `text_bytes` of text in all, would pass
    // the limits, before any is made.
    [[nodiscard]] Status expect_more(std::uint64_t count, std::uint64_t text_bytes = 0) const;
    [[nodiscard]] Result<Range> finish() &&;

private:
    std::vector<PlacedCell> cells_;
    std::size_t text_bytes_ = 0;
    bool in_order_ = true;
};

// "A1"-style name of a cell, for messages.
[[nodiscard]] std::string cell_name(std::uint64_t row, std::uint64_t column);

// The bytes of text a cell holds (text, date or duration text, error code); 0 for the others.
[[nodiscard]] std::size_t cell_text_bytes(const Cell& cell);

// The refusal of a cell whose text passes kMaxCellTextBytes.
[[nodiscard]] Failure<std::string> cell_text_too_long(std::uint64_t row, std::uint64_t column);

}  // namespace zv::services::spreadsheet
