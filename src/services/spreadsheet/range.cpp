/*
 * Stores a sheet sparsely, as a list of filled cells sorted by row and then column, and offers it
 * as a rectangle. RangeBuilder takes cells in any order, enforces the limits on position, count
 * and text, and in finish sorts and removes duplicates only if the order was ever broken. Range
 * relies on that order: it finds rows and cells by binary search and fills the gaps with empty
 * cells. Its row and column indexes count from the corner of the used area, not from A1.
 */
#include "services/spreadsheet/range.h"

#include <algorithm>
#include <string>

namespace zv::services::spreadsheet {

namespace {

// Two million cells is far beyond a product list; past it a file is refused, not read on.
constexpr std::size_t kMaxCells = 2'000'000;
constexpr std::size_t kMaxTextBytes = 128u * 1024 * 1024;
// The rectangle is never built, but callers may walk it row by row: keep that walk bounded.
constexpr std::uint64_t kMaxRectangleCells = std::uint64_t{1} << 26;

// The one order that add, finish and at share; the binary search in at works only while all three
// agree on it.
bool before(const PlacedCell& a, const PlacedCell& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
}

std::string column_name(std::uint64_t column) {
    std::string name;
    // Letters count from 1 with no zero, hence the n - 1. Column 27 starts with n = 28: 27 % 26 =
    // 1 gives "B", then n = 1 gives "A" in front, so the name is "AB".
    for (std::uint64_t n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// Lives as long as the program, so that Range::at can return a reference even where nothing is
// stored.
const Cell kEmptyCell{Empty{}};

Failure<std::string> too_much_text() {
    return fail("sheet holds more than " + std::to_string(kMaxTextBytes) + " bytes of text");
}

Failure<std::string> too_many_cells() {
    return fail("sheet holds more than " + std::to_string(kMaxCells) + " cells");
}

}  // namespace

std::string cell_name(std::uint64_t row, std::uint64_t column) {
    return column_name(column) + std::to_string(row + 1);
}

std::size_t cell_text_bytes(const Cell& cell) {
    if (auto const* t = std::get_if<Text>(&cell)) return t->value.size();
    if (auto const* d = std::get_if<DateTimeText>(&cell)) return d->value.size();
    if (auto const* d = std::get_if<DurationText>(&cell)) return d->value.size();
    if (auto const* e = std::get_if<ErrorValue>(&cell)) return e->code.size();
    return 0;
}

Failure<std::string> cell_text_too_long(std::uint64_t row, std::uint64_t column) {
    return fail("cell " + cell_name(row, column) + " holds more than " +
                std::to_string(kMaxCellTextBytes) + " bytes of text");
}

// Expects cells sorted and without duplicates. The rows then come from the first and last cell,
// but the columns need a full scan: cells at (2, 5) and (4, 3) give first row 2, height 3, first
// column 3 and width 3.
Range::Range(std::vector<PlacedCell> cells) : cells_(std::move(cells)) {
    if (cells_.empty()) return;
    first_row_ = cells_.front().row;
    std::uint32_t last_column = 0;
    first_column_ = cells_.front().column;
    for (auto const& c : cells_) {
        first_column_ = std::min(first_column_, c.column);
        last_column = std::max(last_column, c.column);
    }
    height_ = cells_.back().row - first_row_ + 1;
    width_ = last_column - first_column_ + 1;
}

// The spans point into cells_ and are valid only as long as the range keeps it. Rows without
// stored cells do not appear, so take the row number from the cells and not from the position in
// the list.
std::vector<std::span<const PlacedCell>> Range::stored_rows() const {
    std::vector<std::span<const PlacedCell>> rows;
    std::span<const PlacedCell> const all(cells_);
    std::size_t begin = 0;
    while (begin < all.size()) {
        std::size_t end = begin + 1;
        while (end < all.size() && all[end].row == all[begin].row) ++end;
        rows.push_back(all.subspan(begin, end - begin));
        begin = end;
    }
    return rows;
}

// Builds a full row of width_ cells, empty where nothing is stored.
std::vector<Cell> Range::row(std::uint32_t index) const {
    std::vector<Cell> out(width_, Cell{Empty{}});
    std::uint32_t const absolute = first_row_ + index;
    auto it = std::lower_bound(cells_.begin(), cells_.end(), absolute,
                               [](const PlacedCell& c, std::uint32_t r) { return c.row < r; });
    for (; it != cells_.end() && it->row == absolute; ++it)
        out[it->column - first_column_] = it->value;
    return out;
}

const Cell& Range::at(std::uint32_t row_index, std::uint32_t column_index) const {
    PlacedCell const key{first_row_ + row_index, first_column_ + column_index, Empty{}};
    auto it = std::lower_bound(cells_.begin(), cells_.end(), key, before);
    if (it == cells_.end() || it->row != key.row || it->column != key.column) return kEmptyCell;
    return it->value;
}

// Puts text into a cell added earlier. The index is the cell's place among the stored ones, and
// add stores no empty cells. Call it before finish, which may reorder them; an index out of range
// throws.
Status RangeBuilder::fill_text(std::size_t index, std::string_view text) {
    auto& placed = cells_.at(index);
    if (text.size() > kMaxCellTextBytes) return cell_text_too_long(placed.row, placed.column);
    text_bytes_ += text.size();
    if (text_bytes_ > kMaxTextBytes) return too_much_text();
    placed.value = Text{std::string(text)};
    return {};
}

Status RangeBuilder::expect_more(std::uint64_t count, std::uint64_t text_bytes) const {
    // Compared with the room left and not added up, so a huge count cannot wrap around and pass.
    // The difference cannot go below zero because add stops at kMaxCells.
    if (count > kMaxCells - cells_.size()) return too_many_cells();
    if (text_bytes > kMaxTextBytes - text_bytes_) return too_much_text();
    return {};
}

Status RangeBuilder::add(std::uint64_t row, std::uint64_t column, Cell value) {
    // Empty cells are dropped before the limits are tested, so one far outside the sheet is no
    // failure.
    if (is_empty(value)) return {};
    // Must come before the casts to 32 bits below, which would otherwise fold a large position
    // back into the sheet.
    if (row >= kMaxSheetRows || column >= kMaxSheetColumns)
        return fail("cell " + cell_name(row, column) + " lies beyond the sheet's limits");
    if (cells_.size() >= kMaxCells) return too_many_cells();
    std::size_t const text = cell_text_bytes(value);
    if (text > kMaxCellTextBytes) return cell_text_too_long(row, column);
    text_bytes_ += text;
    if (text_bytes_ > kMaxTextBytes) return too_much_text();
    PlacedCell placed{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column),
                      std::move(value)};
    // Two cells at the same position also count as out of order, so that finish runs the pass that
    // removes duplicates.
    if (!cells_.empty() && !before(cells_.back(), placed)) in_order_ = false;
    cells_.push_back(std::move(placed));
    return {};
}

Result<Range> RangeBuilder::finish() && {
    if (!in_order_) {
        // The stable sort keeps cells at one position in the order they were read; the pass below
        // depends on that.
        std::stable_sort(cells_.begin(), cells_.end(), before);
        // Of cells at one position the last one read stands.
        std::vector<PlacedCell> unique;
        unique.reserve(cells_.size());
        for (auto& c : cells_) {
            if (!unique.empty() && unique.back().row == c.row && unique.back().column == c.column)
                unique.back() = std::move(c);
            else
                unique.push_back(std::move(c));
        }
        cells_ = std::move(unique);
    }
    Range range(std::move(cells_));
    // Widened before multiplying, so the area cannot overflow 32 bits. Few cells can span a lot:
    // one in row 0, column 0 and one in row 999,999, column 99 make 100 million, above the limit
    // of about 67 million.
    std::uint64_t const area = std::uint64_t{range.height()} * range.width();
    if (area > kMaxRectangleCells) {
        auto const last_row = std::uint64_t{range.first_row()} + range.height() - 1;
        auto const last_column = std::uint64_t{range.first_column()} + range.width() - 1;
        return fail("used range " + cell_name(range.first_row(), range.first_column()) + ":" +
                    cell_name(last_row, last_column) + " spans more than " +
                    std::to_string(kMaxRectangleCells) + " cells");
    }
    return range;
}

}  // namespace zv::services::spreadsheet
