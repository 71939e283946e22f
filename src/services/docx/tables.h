#pragma once
// Bordered fixed-layout tables with weighted column widths, in three flavours: cells of runs,
// cells of text with header rows, and cells that span several grid columns.

#include <cstdint>
#include <string>
#include <vector>

#include "services/docx/primitives.h"

namespace zv::services::docx {

using Weights = std::vector<std::uint32_t>;
using TextRow = std::vector<std::string>;
using TextRows = std::vector<TextRow>;
using RunRow = std::vector<RunCell>;
using RunRows = std::vector<RunRow>;

struct SpannedCell {
    std::string text;         // may hold line feeds
    std::uint32_t span = 1;   // grid columns covered; 0 counts as 1
    bool emphasised = false;  // bold and centred
};

using SpannedRow = std::vector<SpannedCell>;
using SpannedRows = std::vector<SpannedRow>;

struct ColumnWidths {
    std::vector<std::uint32_t> widths;
    std::uint32_t total = 0;
};

// Splits the page's table width by the weights; weights that do not fit the column count, or
// that sum to 0, count as equal. Every column gets at least 1 twip; rounding remainders go to
// the last column.
[[nodiscard]] ColumnWidths column_widths(const PageState& page, const Weights& weights,
                                         std::size_t column_count);

// Run cells; short rows are padded with empty cells. No rows: the empty text.
[[nodiscard]] std::string table_xml(const PageState& page, const RunRows& rows,
                                    const Weights& weights);

// Text cells as plain runs, with the first row and the leading cell of the last row bold.
[[nodiscard]] std::string text_table_xml(const PageState& page, const TextRows& rows,
                                         const Weights& weights);

// Text cells; the first `header_rows` rows are bold, centred and kept on one line.
[[nodiscard]] std::string table_xml_sized(const PageState& page, const TextRows& rows,
                                          std::size_t header_rows, const Weights& weights);

// Cells spanning grid columns; rows are not padded.
[[nodiscard]] std::string table_xml_spanned(const PageState& page, const SpannedRows& rows,
                                            const Weights& weights);

[[nodiscard]] std::size_t row_span_total(const SpannedRow& row);

// Adds [label, value] only when the value is not blank.
void push_label_row(TextRows& rows, std::string label, std::string value);

}  // namespace zv::services::docx
