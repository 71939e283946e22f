/*
 * Turns the current row of an SQLite statement into JSON, and picks out of a JSON body the members
 * that name columns. Each column is read by its declared type together with the type of the stored
 * value, and the single-column, whole-row, all-rows and by-id reads share that one conversion. The
 * row functions read wherever the statement stands, so it must have been stepped onto a row first.
 */
#include "db/repository.h"

#include <cmath>

#include "util/text.h"

namespace zv::db {

namespace {

enum class ReadAs { Integer, Real, Text };

// Matches the whole word in either case; other types, such as BIGINT, read as text, so a stored 7
// there becomes "7".
ReadAs read_form(std::string_view declared_type) {
    std::string const upper = ascii_upper(declared_type);
    if (upper == "INTEGER") return ReadAs::Integer;
    if (upper == "REAL") return ReadAs::Real;
    return ReadAs::Text;
}

// A stored value that does not have the form its column asks for reads as null.
Json column_value(const Statement& row, int i) {
    // Taken before any value is read, because SQLite's reported type is no longer reliable once
    // column_text has converted the value.
    int const stored = row.column_type(i);
    if (stored == SQLITE_NULL) return nullptr;
    switch (read_form(row.column_decltype(i))) {
        case ReadAs::Integer:
            if (stored != SQLITE_INTEGER) return nullptr;
            return row.column_i64(i);
        case ReadAs::Real: {
            if (stored != SQLITE_FLOAT && stored != SQLITE_INTEGER) return nullptr;
            double const v = row.column_double(i);
            // JSON has no form for infinity, which a REAL column can hold.
            if (!std::isfinite(v)) return nullptr;
            return v;
        }
        case ReadAs::Text: {
            std::string text = row.column_text(i);
            if (stored == SQLITE_BLOB && !is_valid_utf8(text)) return nullptr;
            return text;
        }
    }
    return nullptr;
}

}  // namespace

Json column_to_json(const Statement& row, int i) {
    return column_value(row, i);
}

Json row_to_json(const Statement& row) {
    Json object = Json::object();
    int const count = row.column_count();
    // Assignment by key lets the later of two same-named columns win.
    for (int i = 0; i < count; ++i) object[row.column_name(i)] = column_value(row, i);
    return object;
}

// No rows give an empty array; a step that fails midway discards the rows gathered so far.
Result<Json> rows_to_json(Statement& stmt) {
    Json rows = Json::array();
    while (true) {
        auto has_row = stmt.step();
        if (!has_row) return fail(std::move(has_row).error());
        if (!*has_row) return rows;
        rows.push_back(row_to_json(stmt));
    }
}

Fields collect_fields(const Json& body, std::span<const Column> columns, bool include_nulls) {
    Fields fields;
    if (!body.is_object()) return fields;
    // Walking the columns, not the body, fixes the order and drops unlisted keys: columns a, b
    // with body {"x":1,"b":2} give only b.
    for (auto const& column : columns) {
        auto const it = body.find(column.name);
        if (it == body.end()) continue;
        if (it->is_null() && !include_nulls) continue;
        fields.emplace_back(std::string(column.name), *it);
    }
    return fields;
}

Result<std::optional<Json>> find_by_id(Connection& conn, std::string_view table, std::int64_t id) {
    // SQL cannot take a table name as a bound argument, so it becomes part of the text and must
    // not come from a request; the id is bound.
    std::string const sql = "SELECT * FROM " + std::string(table) + " WHERE id = ?";
    auto stmt = conn.prepare_cached(sql);
    if (!stmt) return fail(std::move(stmt).error());
    stmt->bind(id);
    auto has_row = stmt->step();
    if (!has_row) return fail(std::move(has_row).error());
    if (!*has_row) return std::optional<Json>();
    return std::optional<Json>(row_to_json(*stmt));
}

}  // namespace zv::db
