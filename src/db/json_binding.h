#pragma once
// How JSON values from requests become column values: one set of lenient conversions, none of
// which fails (a value of the wrong form becomes 0, 0.0 or its text), and the binding of a
// value by the kind of its column.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "util/json.h"

namespace zv::db {

enum class ColumnKind { Text = 0, Integer = 1, Real = 2, Bool = 3 };

struct Column {
    std::string_view name;
    ColumnKind kind;
};

// The kind of the first column of that name; Text for a name not listed.
[[nodiscard]] ColumnKind column_kind(std::span<const Column> columns, std::string_view name);

// The member of an object; null when the value is no object or lacks the key.
[[nodiscard]] const Json& member_or_null(const Json& object, std::string_view key);

// Booleans as 1 or 0, integers that fit 64 bits, decimal texts; everything else 0
// (floats, 3.0 included).
[[nodiscard]] std::int64_t to_i64(const Json& value);
// Numbers and number texts; may be infinite or NaN (bind_by_kind stores those as 0).
[[nodiscard]] double to_f64(const Json& value);
// Texts as they are, null as "", anything else as its JSON text (a non-finite number as "0").
[[nodiscard]] std::string to_text(const Json& value);
// 1 for true, a non-zero integer, "true" or "1"; else 0.
[[nodiscard]] std::int64_t to_bool(const Json& value);

// Binds the value as the next argument, converted for a column of that kind.
void bind_by_kind(Statement& stmt, ColumnKind kind, const Json& value);

}  // namespace zv::db
