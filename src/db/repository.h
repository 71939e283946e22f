#pragma once
// Rows as JSON, JSON values bound by column kind, and the generic read by id.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pool.h"
#include "db/sqlite.h"
#include "util/json.h"

namespace zv::db {

enum class ColumnKind { Text = 0, Integer = 1, Real = 2, Bool = 3 };

struct Column {
    std::string_view name;
    ColumnKind kind;
};

// The current row as an object keyed by column name, typed by the declared column type.
[[nodiscard]] Json row_to_json(const Statement& row);
// Every remaining row of a statement that has not been stepped yet.
[[nodiscard]] Result<Json> rows_to_json(Statement& stmt);

[[nodiscard]] ColumnKind column_kind(std::span<const Column> columns, std::string_view name);

[[nodiscard]] std::vector<std::pair<std::string, Json>> collect_fields(
    const Json& body, std::span<const Column> columns, bool include_nulls);

void bind_by_kind(Statement& stmt, ColumnKind kind, const Json& value);

// The row of `table` (a name from the system's own list) with that id; nullopt when none.
[[nodiscard]] Result<std::optional<Json>> find_by_id(Connection& conn, std::string_view table,
                                                     std::int64_t id);

}  // namespace zv::db
