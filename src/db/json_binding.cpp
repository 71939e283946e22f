#include "db/json_binding.h"

#include <cmath>

#include "util/text.h"

namespace zv::db {

ColumnKind column_kind(std::span<const Column> columns, std::string_view name) {
    for (auto const& column : columns)
        if (column.name == name) return column.kind;
    return ColumnKind::Text;
}

const Json& member_or_null(const Json& object, std::string_view key) {
    static const Json null_value;
    if (!object.is_object()) return null_value;
    auto const it = object.find(key);
    return it == object.end() ? null_value : *it;
}

std::int64_t to_i64(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number()) return exact_i64(value).value_or(0);
    if (value.is_string()) return parse_i64(value.get_ref<const std::string&>()).value_or(0);
    return 0;
}

double to_f64(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return parse_f64(value.get_ref<const std::string&>()).value_or(0.0);
    return 0.0;
}

std::string to_text(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    // A number too large for a double has no JSON text; it is stored as 0 like any other.
    if (value.is_number_float() && !std::isfinite(value.get<double>())) return "0";
    return dump_json(value);
}

std::int64_t to_bool(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number()) return exact_i64(value).value_or(0) != 0 ? 1 : 0;
    if (value.is_string()) {
        auto const& text = value.get_ref<const std::string&>();
        return text == "true" || text == "1" ? 1 : 0;
    }
    return 0;
}

void bind_by_kind(Statement& stmt, ColumnKind kind, const Json& value) {
    switch (kind) {
        case ColumnKind::Integer:
            stmt.bind(to_i64(value));
            return;
        case ColumnKind::Real:
            stmt.bind(finite_or_zero(to_f64(value)));
            return;
        case ColumnKind::Bool:
            stmt.bind(to_bool(value));
            return;
        case ColumnKind::Text:
            stmt.bind(to_text(value));
            return;
    }
}

}  // namespace zv::db
