#pragma once
// The INSERT and UPDATE statements of a record written from the members a body names, as the
// record routes and the deal routes build them.

#include <span>
#include <string>
#include <string_view>

#include "db/json_binding.h"
#include "db/repository.h"
#include "db/sqlite.h"

namespace zv::db {

// SQL text of the current UTC time as the tables store it.
inline constexpr char kNowSql[] = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// "INSERT INTO table (a, b) VALUES (?, ?)" over the fields' names, in their order.
[[nodiscard]] std::string insert_sql(std::string_view table, const Fields& fields);
// "UPDATE table SET a = ?, b = ?, updated_at = <now> WHERE id = ?": the id binds last.
[[nodiscard]] std::string update_sql(std::string_view table, const Fields& fields);

// Binds each field's value, converted for its column's kind, in the fields' order.
void bind_fields(Statement& stmt, std::span<const Column> columns, const Fields& fields);

// Runs a statement built above, prepared once (its text follows the body): the fields bound
// by kind, then `trailing` (an UPDATE's id). The number of rows it changed.
template <class... Args>
[[nodiscard]] Result<int> execute_fields(Connection& conn, const std::string& sql,
                                         std::span<const Column> columns, const Fields& fields,
                                         const Args&... trailing) {
    auto stmt = conn.prepare(sql);
    if (!stmt) return fail(std::move(stmt).error());
    bind_fields(*stmt, columns, fields);
    stmt->bind_all(trailing...);
    if (auto done = stmt->run(); !done) return fail(done.error());
    return conn.changes();
}

}  // namespace zv::db
