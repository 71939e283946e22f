#include "services/sequence.h"

#include <fmt/format.h>

#include <utility>

#include "util/app_error.h"
#include "util/text.h"

namespace zv::services {

namespace {

struct DocTypeMapping {
    std::string_view doc_type;
    std::string_view sequence_type;
};

constexpr std::array<DocTypeMapping, 9> kDocTypeMappings{{
    {"quotation", "QT"},
    {"pi", "PI"},
    {"ci", "CI"},
    {"sc", "SC"},
    {"pl", "PL"},
    {"cs", "CS"},
    {"cinv", "CINV"},
    {"cpl", "CPL"},
    {"decl", "DECL"},
}};

constexpr char kYearIntegerSql[] = "SELECT CAST(strftime('%Y','now') AS INTEGER)";
constexpr char kYearTextSql[] = "SELECT strftime('%Y','now')";
constexpr char kResetSql[] =
    "UPDATE sequences SET next_value = CASE WHEN year_month = ?1 THEN next_value "
    "ELSE start_value END, year_month = ?1 WHERE type = ?2";
constexpr char kTakeSql[] =
    "UPDATE sequences SET next_value = next_value + 1 WHERE type = ?1 "
    "RETURNING prefix, next_value - 1";
constexpr char kListSql[] =
    "SELECT type, prefix, start_value, next_value, year_month FROM sequences ORDER BY CASE type "
    "WHEN 'QT' THEN 1 WHEN 'PI' THEN 2 WHEN 'CI' THEN 3 WHEN 'SC' THEN 4 WHEN 'PL' THEN 5 "
    "WHEN 'CS' THEN 6 WHEN 'CINV' THEN 7 WHEN 'CPL' THEN 8 WHEN 'DECL' THEN 9 ELSE 10 END";
constexpr char kPreviewSql[] =
    "SELECT prefix, year_month, next_value, start_value FROM sequences WHERE type = ?1";
constexpr char kSetAllSql[] =
    "UPDATE sequences SET start_value = ?1, next_value = ?1, year_month = ?2";
constexpr char kSetOneSql[] =
    "UPDATE sequences SET start_value = ?1, next_value = ?1, year_month = ?2 WHERE type = ?3";

// The text the access layer gives when a statement that must return a row returns none.
constexpr char kNoRowText[] = "no rows returned by a query that expected a row";

constexpr char kUnknownType[] = "未知的单证类型: {}";
constexpr char kYearFailed[] = "读取年份失败";
constexpr char kResetFailed[] = "重置编号失败";
constexpr char kTakeFailed[] = "分配编号失败";
constexpr char kListFailed[] = "查询编号配置失败";
constexpr char kPreviewFailed[] = "查询编号失败";
constexpr char kOutOfRange[] = "起始序号必须在 0 ~ 999999 之间";
constexpr char kSaveFailed[] = "保存起始序号失败";

std::string_view storage_name(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "INTEGER";
        case SQLITE_FLOAT:
            return "REAL";
        case SQLITE_TEXT:
            return "TEXT";
        case SQLITE_BLOB:
            return "BLOB";
        default:
            return "NULL";
    }
}

// Typed column reads: a value of another storage class is a read error, not a silent 0.
Result<std::string> text_at(const db::Statement& row, int i) {
    if (row.column_type(i) != SQLITE_TEXT)
        return fail(fmt::format("column {}: expected TEXT, found {}", row.column_name(i),
                                storage_name(row.column_type(i))));
    return row.column_text(i);
}

Result<std::int64_t> integer_at(const db::Statement& row, int i) {
    if (row.column_type(i) != SQLITE_INTEGER)
        return fail(fmt::format("column {}: expected INTEGER, found {}", row.column_name(i),
                                storage_name(row.column_type(i))));
    return row.column_i64(i);
}

std::string year_of(std::int64_t year) {
    return fmt::format("{:04}", year);
}

// The counter the next allocation uses: the stored one only within the same year.
std::int64_t next_counter(std::string_view stored_year, std::string_view year,
                          std::int64_t next_value, std::int64_t start_value) {
    return stored_year == year ? next_value : start_value;
}

struct SequenceRow {
    std::string type;
    std::string prefix;
    std::int64_t start_value = 0;
    std::int64_t next_value = 0;
    std::string year_month;
};

Result<SequenceRow> read_list_row(const db::Statement& row) {
    auto type = text_at(row, 0);
    if (!type) return fail(std::move(type).error());
    auto prefix = text_at(row, 1);
    if (!prefix) return fail(std::move(prefix).error());
    auto start = integer_at(row, 2);
    if (!start) return fail(std::move(start).error());
    auto next = integer_at(row, 3);
    if (!next) return fail(std::move(next).error());
    auto year_month = text_at(row, 4);
    if (!year_month) return fail(std::move(year_month).error());
    return SequenceRow{std::move(*type), std::move(*prefix), *start, *next, std::move(*year_month)};
}

nlohmann::json sequence_info(const SequenceRow& row, std::string_view year) {
    auto const counter = next_counter(row.year_month, year, row.next_value, row.start_value);
    auto info = nlohmann::json::object();
    info["doc_type"] = row.type;
    info["next_value"] = counter;
    info["prefix"] = row.prefix;
    info["preview"] = format_doc_no(row.prefix, year, counter);
    info["start_value"] = row.start_value;
    return info;
}

}  // namespace

// Allocation, list and preview read the year as an integer printed to four digits.
Result<std::string> read_year_text(db::Connection& conn) {
    auto stmt = conn.prepare_cached(kYearIntegerSql);
    if (!stmt) return fail(step_text(kYearFailed, stmt.error()));
    auto has_row = stmt->step();
    if (!has_row) return fail(step_text(kYearFailed, has_row.error()));
    if (!*has_row) return fail(step_text(kYearFailed, kNoRowText));
    auto year = integer_at(*stmt, 0);
    if (!year) return fail(step_text(kYearFailed, year.error()));
    return year_of(*year);
}

std::optional<std::string_view> sequence_type_of(std::string_view doc_type) {
    auto const key = ascii_lower(doc_type);
    for (auto const& mapping : kDocTypeMappings)
        if (mapping.doc_type == key) return mapping.sequence_type;
    return std::nullopt;
}

bool is_sequence_type(std::string_view type) {
    for (auto known : kSequenceTypes)
        if (known == type) return true;
    return false;
}

std::string format_doc_no(std::string_view prefix, std::string_view year, std::int64_t counter) {
    return fmt::format("{}-{}-{:06}", prefix, year, counter);
}

Result<std::string> allocate_doc_no(db::Connection& in_transaction, std::string_view sequence_type,
                                    std::string_view year) {
    auto const type = ascii_upper(sequence_type);
    if (!is_sequence_type(type)) return fail(fmt::format(kUnknownType, type));

    auto reset = in_transaction.prepare_cached(kResetSql);
    if (!reset) return fail(step_text(kResetFailed, reset.error()));
    reset->bind_all(year, type);
    if (auto done = reset->run(); !done) return fail(step_text(kResetFailed, done.error()));

    auto take = in_transaction.prepare_cached(kTakeSql);
    if (!take) return fail(step_text(kTakeFailed, take.error()));
    take->bind(type);
    auto has_row = take->step();
    if (!has_row) return fail(step_text(kTakeFailed, has_row.error()));
    if (!*has_row) return fail(step_text(kTakeFailed, kNoRowText));
    auto prefix = text_at(*take, 0);
    if (!prefix) return fail(step_text(kTakeFailed, prefix.error()));
    auto counter = integer_at(*take, 1);
    if (!counter) return fail(step_text(kTakeFailed, counter.error()));
    auto doc_no = format_doc_no(*prefix, year, *counter);
    // RETURNING rows must be drained before the change is final.
    if (auto drained = take->run(); !drained) return fail(step_text(kTakeFailed, drained.error()));
    return doc_no;
}

Result<nlohmann::json> list_sequences(db::Pool& pool) {
    auto pooled = pool.acquire();
    if (!pooled) return fail(step_text(kYearFailed, pooled.error()));
    auto& conn = **pooled;
    auto year = read_year_text(conn);
    if (!year) return fail(std::move(year).error());

    auto stmt = conn.prepare_cached(kListSql);
    if (!stmt) return fail(step_text(kListFailed, stmt.error()));
    auto list = nlohmann::json::array();
    while (true) {
        auto has_row = stmt->step();
        if (!has_row) return fail(step_text(kListFailed, has_row.error()));
        if (!*has_row) break;
        auto row = read_list_row(*stmt);
        if (!row) return fail(step_text(kListFailed, row.error()));
        list.push_back(sequence_info(*row, *year));
    }
    return list;
}

Result<std::string> preview_doc_no(db::Pool& pool, std::string_view sequence_type) {
    if (!is_sequence_type(sequence_type)) return fail(fmt::format(kUnknownType, sequence_type));
    auto pooled = pool.acquire();
    if (!pooled) return fail(step_text(kPreviewFailed, pooled.error()));
    auto& conn = **pooled;
    auto stmt = conn.prepare_cached(kPreviewSql);
    if (!stmt) return fail(step_text(kPreviewFailed, stmt.error()));
    stmt->bind(sequence_type);
    auto has_row = stmt->step();
    if (!has_row) return fail(step_text(kPreviewFailed, has_row.error()));

    std::optional<SequenceRow> row;
    if (*has_row) {
        auto prefix = text_at(*stmt, 0);
        if (!prefix) return fail(step_text(kPreviewFailed, prefix.error()));
        auto year_month = text_at(*stmt, 1);
        if (!year_month) return fail(step_text(kPreviewFailed, year_month.error()));
        auto next = integer_at(*stmt, 2);
        if (!next) return fail(step_text(kPreviewFailed, next.error()));
        auto start = integer_at(*stmt, 3);
        if (!start) return fail(step_text(kPreviewFailed, start.error()));
        row = SequenceRow{std::string(sequence_type), std::move(*prefix), *start, *next,
                          std::move(*year_month)};
    }
    stmt->reset();

    auto year = read_year_text(conn);
    if (!year) return fail(std::move(year).error());
    // A missing row still previews the first number of the year.
    if (!row) return format_doc_no(sequence_type, *year, 1);
    return format_doc_no(row->prefix, *year,
                         next_counter(row->year_month, *year, row->next_value, row->start_value));
}

Result<void> set_start_value(db::Pool& pool, std::optional<std::string_view> sequence_type,
                             std::int64_t start_value) {
    if (sequence_type && !is_sequence_type(*sequence_type))
        return fail(fmt::format(kUnknownType, *sequence_type));
    if (start_value < kMinStartValue || start_value > kMaxStartValue)
        return fail(std::string(kOutOfRange));

    auto pooled = pool.acquire();
    if (!pooled) return fail(step_text(kYearFailed, pooled.error()));
    auto& conn = **pooled;

    auto year_stmt = conn.prepare_cached(kYearTextSql);
    if (!year_stmt) return fail(step_text(kYearFailed, year_stmt.error()));
    auto has_year = year_stmt->step();
    if (!has_year) return fail(step_text(kYearFailed, has_year.error()));
    if (!*has_year) return fail(step_text(kYearFailed, kNoRowText));
    auto year = text_at(*year_stmt, 0);
    if (!year) return fail(step_text(kYearFailed, year.error()));
    year_stmt->reset();

    auto update = conn.prepare_cached(sequence_type ? kSetOneSql : kSetAllSql);
    if (!update) return fail(step_text(kSaveFailed, update.error()));
    update->bind_all(start_value, *year);
    if (sequence_type) update->bind(*sequence_type);
    if (auto done = update->run(); !done) return fail(step_text(kSaveFailed, done.error()));
    return {};
}

}  // namespace zv::services
