#pragma once
// Product import from an uploaded file: the file becomes rows of cell texts (CSV records or
// the first sheet of a workbook), a header row is recognised and dropped, and every row with
// a name becomes one product, all inserted in one transaction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "services/spreadsheet/cell.h"
#include "util/app_error.h"
#include "util/result.h"

namespace zv::services {

// Cells 0 to 9 map to the product columns; cells past them are not imported.
inline constexpr std::size_t kProductCells = 10;

using ProductCells = std::array<std::string_view, kProductCells>;

struct ImportResult {
    std::int64_t imported = 0;
    std::int64_t skipped = 0;
};

// One cell of a row by its column (0 is the row's first column); absent cells are empty.
struct RowCell {
    std::size_t column = 0;
    std::string_view text;
};

// The rows of a file after the header rule. Rows without a name are only counted, and the
// others keep just their ten product cells, packed, so that memory stays near the file's size.
class ImportRows {
public:
    // Cells in ascending column order.
    void add_row(std::span<const RowCell> cells);

    [[nodiscard]] bool file_had_rows() const { return rows_seen_ > 0; }
    [[nodiscard]] std::size_t data_rows() const { return data_rows_; }
    [[nodiscard]] std::size_t products() const { return products_; }

    // Walks the products in file order; each cell is trimmed.
    class Cursor {
    public:
        explicit Cursor(std::string_view packed) : packed_(packed) {}
        [[nodiscard]] std::optional<ProductCells> next();

    private:
        std::string_view packed_;
        std::size_t pos_ = 0;
    };
    [[nodiscard]] Cursor cursor() const { return Cursor(packed_); }

private:
    std::size_t rows_seen_ = 0;
    std::size_t data_rows_ = 0;
    std::size_t products_ = 0;
    std::string packed_;
};

// The header words compared with the first row's cells, ASCII letters lower-cased.
[[nodiscard]] bool is_header_word(std::string_view cell);

// A sheet cell as import text: text unchanged, integers and floating-point numbers in plain
// decimal form, booleans as 1 and 0, everything else empty.
[[nodiscard]] std::string sheet_cell_text(const spreadsheet::Cell& cell);
// The shortest decimal text that reads back as `value`, never with an exponent.
[[nodiscard]] std::string plain_decimal_text(double value);

// A product number from cell text: 0 when it is empty or does not read as a whole number.
[[nodiscard]] double cell_number(std::string_view text);

// Chooses the format by the file name's extension and reads the rows; the errors are the
// answers to give (400 with their messages).
[[nodiscard]] Result<ImportRows, AppError> read_import_file(std::string_view file_name,
                                                            std::string_view data);

// Inserts the products in one transaction: all of them or, on any failure, none.
[[nodiscard]] Result<ImportResult, AppError> insert_products(db::Connection& conn,
                                                             const ImportRows& rows);

}  // namespace zv::services
