#include "db/repository.h"

#include <cmath>
#include <limits>

#include "util/text.h"

namespace zv::db {

namespace {

constexpr std::uint64_t kMaxI64 =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

enum class ReadAs { Integer, Real, Text };

ReadAs read_form(std::string_view declared_type) {
    std::string const upper = ascii_upper(declared_type);
    if (upper == "INTEGER") return ReadAs::Integer;
    if (upper == "REAL") return ReadAs::Real;
    return ReadAs::Text;
}

// A stored value that does not have the form its column asks for reads as null.
Json column_value(const Statement& row, int i) {
    int const stored = row.column_type(i);
    if (stored == SQLITE_NULL) return nullptr;
    switch (read_form(row.column_decltype(i))) {
        case ReadAs::Integer:
            if (stored != SQLITE_INTEGER) return nullptr;
            return row.column_i64(i);
        case ReadAs::Real: {
            if (stored != SQLITE_FLOAT && stored != SQLITE_INTEGER) return nullptr;
            double const v = row.column_double(i);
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

// A JSON integer that fits a signed 64-bit integer; floats (even 1.0) never count.
std::optional<std::int64_t> exact_i64(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto const u = value.get<std::uint64_t>();
        if (u <= kMaxI64) return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

std::int64_t integer_of(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number()) return exact_i64(value).value_or(0);
    if (value.is_string()) return parse_i64(value.get_ref<const std::string&>()).value_or(0);
    return 0;
}

double real_of(const Json& value) {
    if (value.is_number()) return finite_or_zero(value.get<double>());
    if (value.is_string())
        return finite_or_zero(parse_f64(value.get_ref<const std::string&>()).value_or(0.0));
    return 0.0;
}

std::int64_t bool_of(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number()) return exact_i64(value).value_or(0) != 0 ? 1 : 0;
    if (value.is_string()) {
        auto const& text = value.get_ref<const std::string&>();
        return text == "true" || text == "1" ? 1 : 0;
    }
    return 0;
}

std::string text_of(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    // A non-finite number has no JSON text; it is stored as 0 like every other bound number.
    if (value.is_number_float() && !std::isfinite(value.get<double>())) return "0";
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Json row_to_json(const Statement& row) {
    Json object = Json::object();
    int const count = row.column_count();
    // Assignment by key lets the later of two same-named columns win.
    for (int i = 0; i < count; ++i) object[row.column_name(i)] = column_value(row, i);
    return object;
}

Result<Json> rows_to_json(Statement& stmt) {
    Json rows = Json::array();
    while (true) {
        auto has_row = stmt.step();
        if (!has_row) return fail(std::move(has_row).error());
        if (!*has_row) return rows;
        rows.push_back(row_to_json(stmt));
    }
}

ColumnKind column_kind(std::span<const Column> columns, std::string_view name) {
    for (auto const& column : columns)
        if (column.name == name) return column.kind;
    return ColumnKind::Text;
}

std::vector<std::pair<std::string, Json>> collect_fields(const Json& body,
                                                         std::span<const Column> columns,
                                                         bool include_nulls) {
    std::vector<std::pair<std::string, Json>> fields;
    if (!body.is_object()) return fields;
    for (auto const& column : columns) {
        auto const it = body.find(column.name);
        if (it == body.end()) continue;
        if (it->is_null() && !include_nulls) continue;
        fields.emplace_back(std::string(column.name), *it);
    }
    return fields;
}

void bind_by_kind(Statement& stmt, ColumnKind kind, const Json& value) {
    switch (kind) {
        case ColumnKind::Integer:
            stmt.bind(integer_of(value));
            return;
        case ColumnKind::Real:
            stmt.bind(real_of(value));
            return;
        case ColumnKind::Bool:
            stmt.bind(bool_of(value));
            return;
        case ColumnKind::Text:
            stmt.bind(text_of(value));
            return;
    }
}

Result<std::optional<Json>> find_by_id(Connection& conn, std::string_view table, std::int64_t id) {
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
