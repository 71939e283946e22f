#include "services/docx/tables.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "util/text.h"

namespace zv::services::docx {

namespace {

constexpr std::string_view kTableBorders =
    "<w:tblBorders>"
    "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "</w:tblBorders>";

constexpr std::string_view kCellMargins =
    "<w:tblCellMar>"
    "<w:top w:w=\"40\" w:type=\"dxa\"/>"
    "<w:left w:w=\"100\" w:type=\"dxa\"/>"
    "<w:bottom w:w=\"40\" w:type=\"dxa\"/>"
    "<w:right w:w=\"100\" w:type=\"dxa\"/>"
    "</w:tblCellMar>";

constexpr std::string_view kCellCentredVertically = "<w:vAlign w:val=\"center\"/>";
constexpr std::string_view kNoWrap = "<w:noWrap/>";

std::string twips(std::uint64_t value) {
    return std::to_string(value);
}

void open_table(std::string& out, const ColumnWidths& columns) {
    out += "<w:tbl><w:tblPr><w:tblW w:w=\"" + twips(columns.total) +
           "\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/>";
    out += kTableBorders;
    out += kCellMargins;
    out += "</w:tblPr><w:tblGrid>";
    for (std::uint32_t const width : columns.widths)
        out += "<w:gridCol w:w=\"" + twips(width) + "\"/>";
    out += "</w:tblGrid>";
}

// Opens a cell up to its paragraph; `extra_before_valign` and `extra_after_valign` are the
// properties a builder adds around the vertical alignment.
void open_cell(std::string& out, std::uint64_t width, std::string_view extra_before_valign,
               std::string_view extra_after_valign) {
    out += "<w:tc><w:tcPr><w:tcW w:w=\"" + twips(width) + "\" w:type=\"dxa\"/>";
    out += extra_before_valign;
    out += kCellCentredVertically;
    out += extra_after_valign;
    out += "</w:tcPr>";
}

template <class Rows>
std::size_t longest_row(const Rows& rows) {
    std::size_t longest = 1;
    for (auto const& row : rows) longest = std::max(longest, row.size());
    return longest;
}

}  // namespace

ColumnWidths column_widths(const PageState& page, const Weights& weights,
                           std::size_t column_count) {
    std::uint64_t weight_sum = 0;
    for (std::uint32_t const w : weights) weight_sum += w;
    bool const usable = weights.size() == column_count && weight_sum != 0;
    Weights const equal(column_count, 1);
    Weights const& used = usable ? weights : equal;
    if (!usable) weight_sum = column_count;

    ColumnWidths result;
    result.widths.reserve(column_count);
    std::uint64_t sum = 0;
    for (std::uint32_t const w : used) {
        std::uint64_t const share =
            weight_sum == 0 ? 0 : page.table_width * std::uint64_t{w} / weight_sum;
        auto const width = static_cast<std::uint32_t>(std::max<std::uint64_t>(share, 1));
        result.widths.push_back(width);
        sum += width;
    }
    if (!result.widths.empty() && sum < page.table_width) {
        result.widths.back() += static_cast<std::uint32_t>(page.table_width - sum);
        sum = page.table_width;
    }
    result.total = static_cast<std::uint32_t>(sum);
    return result;
}

std::string table_xml(const PageState& page, const RunRows& rows, const Weights& weights) {
    if (rows.empty()) return {};
    std::size_t const columns = longest_row(rows);
    ColumnWidths const grid = column_widths(page, weights, columns);
    RunCell const empty_cell;

    std::string out;
    open_table(out, grid);
    for (RunRow const& row : rows) {
        out += "<w:tr>";
        for (std::size_t c = 0; c < columns; ++c) {
            open_cell(out, grid.widths[c], {}, {});
            append_cell_paragraph_xml(out, c < row.size() ? row[c] : empty_cell, page.text_size);
            out += "</w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
    return out;
}

std::string text_table_xml(const PageState& page, const TextRows& rows, const Weights& weights) {
    RunRows run_rows;
    run_rows.reserve(rows.size());
    for (TextRow const& row : rows) {
        RunRow& cells = run_rows.emplace_back();
        cells.reserve(row.size());
        for (std::string const& text : row) cells.push_back(single_run(text));
    }
    if (!run_rows.empty()) {
        for (RunCell& cell : run_rows.front())
            for (DocxRun& run : cell) run.bold = true;
        RunRow& last = run_rows.back();
        if (!last.empty() && !last.front().empty()) last.front().front().bold = true;
    }
    return table_xml(page, run_rows, weights);
}

std::string table_xml_sized(const PageState& page, const TextRows& rows, std::size_t header_rows,
                            const Weights& weights) {
    if (rows.empty()) return {};
    std::size_t const columns = longest_row(rows);
    ColumnWidths const grid = column_widths(page, weights, columns);
    std::string const empty_text;

    std::string out;
    open_table(out, grid);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        bool const header = r < header_rows;
        out += "<w:tr>";
        for (std::size_t c = 0; c < columns; ++c) {
            open_cell(out, grid.widths[c], {}, header ? kNoWrap : std::string_view{});
            append_paragraph_xml(out, c < rows[r].size() ? rows[r][c] : empty_text, header, header,
                                 page.text_size);
            out += "</w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
    return out;
}

std::string table_xml_spanned(const PageState& page, const SpannedRows& rows,
                              const Weights& weights) {
    std::size_t columns = 1;
    for (SpannedRow const& row : rows) columns = std::max(columns, row_span_total(row));
    ColumnWidths const grid = column_widths(page, weights, columns);

    std::string out;
    open_table(out, grid);
    for (SpannedRow const& row : rows) {
        out += "<w:tr>";
        std::size_t column = 0;
        for (SpannedCell const& cell : row) {
            std::size_t const span = std::max<std::uint32_t>(cell.span, 1);
            std::uint64_t width = 0;
            for (std::size_t c = column; c < column + span && c < columns; ++c)
                width += grid.widths[c];
            column += span;
            std::string const grid_span =
                span >= 2 ? "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>" : std::string{};
            open_cell(out, width, grid_span, {});
            append_paragraph_xml(out, cell.text, cell.emphasised, cell.emphasised, page.text_size);
            out += "</w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
    return out;
}

std::size_t row_span_total(const SpannedRow& row) {
    std::size_t total = 0;
    for (SpannedCell const& cell : row) total += std::max<std::uint32_t>(cell.span, 1);
    return total;
}

void push_label_row(TextRows& rows, std::string label, std::string value) {
    if (trim_unicode(value).empty()) return;
    rows.push_back({std::move(label), std::move(value)});
}

}  // namespace zv::services::docx
