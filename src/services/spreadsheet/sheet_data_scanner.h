#pragma once
// A fast path for the rows of an xlsx sheet. Spreadsheet programs write `sheetData` in a
// narrow form: rows of cells, each with an optional value and formula, plain attributes and
// text. The scanner reads that form directly and hands the same steps to the sheet's cell
// collector as the XML parser's events would; everything around `sheetData` still goes
// through the XML parser. On anything outside the form it says so, and the caller reads the
// sheet with the XML parser alone.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/spreadsheet/xml_stream.h"
#include "util/result.h"

namespace zv::services::spreadsheet {

// The steps of reading rows and cells, whoever finds them.
class SheetCells {
public:
    virtual ~SheetCells() = default;
    [[nodiscard]] virtual Status start_row(std::optional<std::string_view> r) = 0;
    [[nodiscard]] virtual Status start_cell(std::optional<std::string_view> r,
                                            std::optional<std::string_view> t,
                                            std::optional<std::string_view> s) = 0;
    // The text of a <v> element of the open cell (entities resolved).
    virtual void cell_value(std::string_view text) = 0;
    [[nodiscard]] virtual Status end_cell() = 0;
};

// Fed the sheet part chunk by chunk. `handler` receives the XML parser's events for what lies
// around `sheetData`; `cells` (the same collector) the scanned rows.
class ScannedSheet {
public:
    ScannedSheet(XmlHandler& handler, SheetCells& cells);
    ScannedSheet(const ScannedSheet&) = delete;
    ScannedSheet& operator=(const ScannedSheet&) = delete;

    // A failure is either the collector's or the parser's error, or outside_grammar().
    [[nodiscard]] Status feed(std::string_view chunk);
    [[nodiscard]] Status finish();
    // Whether the last failure came from meeting something the scanner does not read.
    [[nodiscard]] bool outside_grammar() const { return outside_grammar_; }

    struct Attribute {
        std::string_view name;
        std::string_view value;
    };

private:
    enum class Phase { Prologue, Rows, Epilogue };
    struct Cell {
        std::optional<std::string_view> r, t, s;
        std::vector<std::string> values;  // one per <v>, in order
        std::size_t value_count = 0;
    };
    enum class Scan { Complete, NeedMore, Outside };

    Status feed_prologue();
    Status feed_rows();
    Status outside();
    Scan scan_row(std::size_t& at);
    Scan scan_cell(std::size_t& at, Cell& cell);
    Status commit_row(std::optional<std::string_view> r);

    XmlStream stream_;
    SheetCells& cells_;
    Phase phase_ = Phase::Prologue;
    std::string pending_;  // bytes not yet handed on
    // Reused from row to row, so that scanning allocates only while rows grow.
    std::vector<Cell> row_cells_;
    std::size_t row_cell_count_ = 0;
    std::vector<Attribute> attributes_;
    std::string formula_text_;   // read to check it, then dropped
    Status scanned_row_status_;  // the collector's answer to the last scanned row
    bool outside_grammar_ = false;
};

}  // namespace zv::services::spreadsheet
