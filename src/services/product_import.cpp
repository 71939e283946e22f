#include "services/product_import.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "services/spreadsheet/csv_reader.h"
#include "services/spreadsheet/workbook.h"
#include "util/text.h"

namespace zv::services {

namespace {

constexpr std::string_view kHeaderWords[] = {"名称", "品名", "name", "description", "产品"};

constexpr char kNotUtf8[] = "CSV 不是有效的 UTF-8 编码";
constexpr char kUnreadableWorkbook[] = "无法解析 Excel: ";
constexpr char kNoSheet[] = "Excel 无工作表";
constexpr char kUnreadableSheet[] = "读取工作表失败: ";
constexpr char kUnsupportedFormat[] = "仅支持 xlsx / xls / csv 格式";
constexpr char kNoData[] = "文件无数据";
constexpr char kInsertProductFailed[] = "写入产品失败";

constexpr char kInsertHead[] =
    "INSERT INTO products (name, spec_model, hs_code, unit, unit_price, currency, gross_weight, "
    "net_weight, volume, packing, created_at, updated_at)\n"
    "             VALUES ";
// One clock reading for the whole file, in the form of the table's own default.
constexpr char kImportClockSql[] = "SELECT strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// Rows go in this many per statement; the rest of a file one by one.
constexpr std::size_t kBatchRows = 64;
constexpr std::size_t kProductColumns = 10;

// "INSERT ... VALUES (?2,...,?11,?1,?1),(?12,...,?21,?1,?1),..." for `rows` rows: ?1 is the
// import's time, shared by every row.
std::string insert_sql(std::size_t rows) {
    std::string text = kInsertHead;
    std::size_t parameter = 2;
    for (std::size_t row = 0; row < rows; ++row) {
        text += row == 0 ? "(" : ",(";
        for (std::size_t column = 0; column < kProductColumns; ++column)
            text += (column == 0 ? "?" : ",?") + std::to_string(parameter++);
        text += ",?1,?1)";
    }
    return text;
}

const std::string& single_insert_sql() {
    static std::string const sql = insert_sql(1);
    return sql;
}

const std::string& batch_insert_sql() {
    static std::string const sql = insert_sql(kBatchRows);
    return sql;
}

Result<std::string, AppError> read_import_clock(db::Connection& conn) {
    auto clock = conn.prepare_cached(kImportClockSql);
    if (!clock) return fail(step_failed(kInsertProductFailed, clock.error()));
    auto has_row = clock->step();
    if (!has_row) return fail(step_failed(kInsertProductFailed, has_row.error()));
    if (!*has_row) return fail(step_failed(kInsertProductFailed, "the clock gave no time"));
    return clock->column_text(0);
}

// Below 2^53 every whole double is an exact integer.
constexpr double kExactIntegerLimit = 9007199254740992.0;

// Cell lengths are packed as base-128 numbers, low bits first.
void append_length(std::string& out, std::size_t n) {
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
}

std::optional<std::size_t> read_length(std::string_view in, std::size_t& pos) {
    std::size_t n = 0;
    for (int shift = 0; shift < 64 && pos < in.size(); shift += 7) {
        auto const b = static_cast<unsigned char>(in[pos++]);
        n |= static_cast<std::size_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return n;
    }
    return std::nullopt;
}

// The text after the last "." (the whole name without one), ASCII lower-cased.
std::string extension_of(std::string_view file_name) {
    auto const dot = file_name.rfind('.');
    return ascii_lower(dot == std::string_view::npos ? file_name : file_name.substr(dot + 1));
}

ImportRows csv_rows(std::string_view text) {
    ImportRows rows;
    spreadsheet::CsvReader reader(text);
    std::vector<RowCell> cells;
    while (auto record = reader.next_csv_record()) {
        cells.clear();
        for (std::size_t i = 0; i < record->size(); ++i) cells.push_back(RowCell{i, (*record)[i]});
        rows.add_row(cells);
    }
    return rows;
}

Result<ImportRows, AppError> workbook_rows(std::string data) {
    auto workbook = spreadsheet::open_workbook(std::move(data));
    if (!workbook) return fail(bad_request(kUnreadableWorkbook + workbook.error()));
    auto const& names = (*workbook)->sheet_names();
    if (names.empty()) return fail(bad_request(kNoSheet));
    auto range = (*workbook)->worksheet_range(names.front());
    if (!range) return fail(bad_request(kUnreadableSheet + range.error()));

    ImportRows rows;
    std::vector<std::string> texts;
    std::vector<RowCell> cells;
    for (auto const stored : range->stored_rows()) {
        texts.clear();
        bool any_text = false;
        for (auto const& placed : stored) {
            texts.push_back(sheet_cell_text(placed.value));
            any_text = any_text || !texts.back().empty();
        }
        // A row whose texts are all empty is no row.
        if (!any_text) continue;
        cells.clear();
        for (std::size_t i = 0; i < stored.size(); ++i)
            cells.push_back(RowCell{stored[i].column - range->first_column(), texts[i]});
        rows.add_row(cells);
    }
    return rows;
}

// The texts stay in the packed rows for the whole import, so SQLite reads them in place.
void bind_product(db::Statement& insert, const ProductCells& cells) {
    insert.bind_borrowed(cells[0])
        .bind_borrowed(cells[1])
        .bind_borrowed(cells[2])
        .bind_borrowed(cells[3])
        .bind(cell_number(cells[4]))
        .bind_borrowed(cells[5])
        .bind(cell_number(cells[6]))
        .bind(cell_number(cells[7]))
        .bind(cell_number(cells[8]))
        .bind_borrowed(cells[9]);
}

}  // namespace

bool is_header_word(std::string_view cell) {
    std::string const lowered = ascii_lower(cell);
    for (auto const word : kHeaderWords)
        if (lowered == word) return true;
    return false;
}

void ImportRows::add_row(std::span<const RowCell> cells) {
    bool const first = rows_seen_++ == 0;
    if (first) {
        for (auto const& cell : cells)
            if (is_header_word(cell.text)) return;  // the header row is dropped
    }
    ++data_rows_;
    ProductCells product{};
    for (auto const& cell : cells)
        if (cell.column < kProductCells) product[cell.column] = trim_unicode(cell.text);
    if (product[0].empty()) return;  // counted as skipped
    ++products_;
    for (auto const text : product) {
        append_length(packed_, text.size());
        packed_.append(text);
    }
}

std::optional<ProductCells> ImportRows::Cursor::next() {
    if (pos_ >= packed_.size()) return std::nullopt;
    ProductCells cells{};
    for (auto& cell : cells) {
        auto const n = read_length(packed_, pos_);
        if (!n || *n > packed_.size() - pos_) return std::nullopt;
        cell = packed_.substr(pos_, *n);
        pos_ += *n;
    }
    return cells;
}

std::string plain_decimal_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Whole numbers that a double holds exactly, and the usual short fractions, come out of
    // the shortest form directly; only exponent forms are rewritten.
    if (std::abs(value) < kExactIntegerLimit && value == std::trunc(value)) {
        std::string digits = std::to_string(static_cast<std::int64_t>(value));
        return value == 0 && std::signbit(value) ? "-" + digits : digits;
    }
    char buffer[64];
    {
        auto const [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::string_view const shortest(buffer, static_cast<std::size_t>(end - buffer));
        if (ec == std::errc() && shortest.find('e') == std::string_view::npos)
            return std::string(shortest);
    }
    // Shortest round-trip digits in scientific form, then the point moved into place.
    auto const [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    std::string_view const scientific(buffer, static_cast<std::size_t>(end - buffer));
    auto const e = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e);
    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char const c : mantissa)
        if (c != '.') digits += c;
    int const exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    int const integer_digits = exponent + 1;
    if (integer_digits <= 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-integer_digits), '0') + digits;
    auto const whole = static_cast<std::size_t>(integer_digits);
    if (whole >= digits.size()) return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string sheet_cell_text(const spreadsheet::Cell& cell) {
    if (auto const* t = std::get_if<spreadsheet::Text>(&cell)) return t->value;
    if (auto const* i = std::get_if<spreadsheet::Integer>(&cell)) return std::to_string(i->value);
    if (auto const* f = std::get_if<spreadsheet::Float>(&cell)) return plain_decimal_text(f->value);
    if (auto const* b = std::get_if<spreadsheet::Boolean>(&cell)) return b->value ? "1" : "0";
    return {};
}

double cell_number(std::string_view text) {
    // Plain decimal numbers are read directly; every other form takes the general parser.
    if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        double value = 0;
        auto const [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size()) return value;
    }
    // "NaN", "inf" and overflowing exponents import as 0, as every number from input does.
    double const value = parse_f64(text).value_or(0.0);
    return std::isfinite(value) ? value : 0.0;
}

Result<ImportRows, AppError> read_import_file(std::string_view file_name, std::string_view data) {
    std::string const extension = extension_of(file_name);
    ImportRows rows;
    if (extension == "csv") {
        if (!is_valid_utf8(data)) return fail(bad_request(kNotUtf8));
        rows = csv_rows(data);
    } else if (extension == "xlsx" || extension == "xls") {
        auto sheet = workbook_rows(std::string(data));  // the workbook keeps its own bytes
        if (!sheet) return fail(std::move(sheet.error()));
        rows = std::move(*sheet);
    } else {
        return fail(bad_request(kUnsupportedFormat));
    }
    if (!rows.file_had_rows()) return fail(bad_request(kNoData));
    return rows;
}

// Rows were read and checked before the transaction opens; inside it, only inserts run, a
// batch of rows per statement, so the write lock is held as briefly as the rows allow.
Result<ImportResult, AppError> insert_products(db::Connection& conn, const ImportRows& rows) {
    auto transaction = db::Transaction::begin(conn);
    if (!transaction) return fail(step_failed(kBeginFailed, transaction.error()));
    auto const now = read_import_clock(conn);
    if (!now) return fail(now.error());
    auto insert = conn.prepare_cached(single_insert_sql());
    if (!insert) return fail(step_failed(kInsertProductFailed, insert.error()));
    auto batch_insert = conn.prepare_cached(batch_insert_sql());
    if (!batch_insert) return fail(step_failed(kInsertProductFailed, batch_insert.error()));

    std::int64_t imported = 0;
    std::vector<ProductCells> batch;
    batch.reserve(kBatchRows);
    // Dropping the transaction on a failure rolls back every product of the file.
    auto const run = [&](db::Statement& statement) -> Result<void, AppError> {
        statement.reset();
        statement.bind_borrowed(*now);
        for (auto const& product : batch) bind_product(statement, product);
        if (auto done = statement.run(); !done)
            return fail(step_failed(kInsertProductFailed, done.error()));
        imported += static_cast<std::int64_t>(batch.size());
        batch.clear();
        return {};
    };
    auto cursor = rows.cursor();
    while (auto const product = cursor.next()) {
        batch.push_back(*product);
        if (batch.size() < kBatchRows) continue;
        if (auto done = run(*batch_insert); !done) return fail(std::move(done).error());
    }
    auto const rest = std::move(batch);
    for (auto const& product : rest) {
        batch.assign(1, product);
        if (auto done = run(*insert); !done) return fail(std::move(done).error());
    }
    auto committed = transaction->commit();
    if (!committed) return fail(step_failed(kCommitFailed, committed.error()));
    return ImportResult{imported, static_cast<std::int64_t>(rows.data_rows()) - imported};
}

}  // namespace zv::services
