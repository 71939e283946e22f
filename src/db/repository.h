#pragma once
// Rows as JSON, the columns a body names, and the generic read by id.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/json_binding.h"
#include "db/pool.h"
#include "db/sqlite.h"
#include "util/json.h"

namespace zv::db {

// One column of the current row, typed by its declared type as in row_to_json.
[[nodiscard]] Json column_to_json(const Statement& row, int i);
// The current row as an object keyed by column name, typed by the declared column type.
[[nodiscard]] Json row_to_json(const Statement& row);
// Every remaining row of a statement that has not been stepped yet.
[[nodiscard]] Result<Json> rows_to_json(Statement& stmt);

// Members of a body that name columns, with their values, in column order.
using Fields = std::vector<std::pair<std::string, Json>>;

// The body's members that name a column (null ones only with include_nulls), in column order;
// nothing for a body that is no object.
[[nodiscard]] Fields collect_fields(const Json& body, std::span<const Column> columns,
                                    bool include_nulls);

// The row of `table` (a name from the system's own list) with that id; nullopt when none.
[[nodiscard]] Result<std::optional<Json>> find_by_id(Connection& conn, std::string_view table,
                                                     std::int64_t id);

}  // namespace zv::db
