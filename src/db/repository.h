#pragma once
// Rows as JSON, JSON values bound by column kind, and the generic read by id.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pool.h"
#include "db/sqlite.h"
#include "http/response.h"

namespace zv::db {

using Json = nlohmann::json;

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

// The envelope of one row of `table` (a name from the system's own list), 404 "记录不存在",
// or 500 "查询失败: {}".
[[nodiscard]] http::Reply get_by_id(Pool& pool, std::string_view table, std::int64_t id);

}  // namespace zv::db
