#pragma once
// One statement in one call: prepare it (kept prepared on the connection, so for SQL texts the
// program fixes), bind the arguments in order, step. Failures are SQLite's error text.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "db/repository.h"
#include "db/sqlite.h"
#include "util/json.h"

namespace zv::db {

// The statement with its arguments bound, ready to step.
template <class... Args>
[[nodiscard]] Result<Statement> bound(Connection& conn, const std::string& sql,
                                      const Args&... args) {
    auto stmt = conn.prepare_cached(sql);
    if (stmt) stmt->bind_all(args...);
    return stmt;
}

// Runs a statement that returns no rows; the number of rows it changed.
template <class... Args>
[[nodiscard]] Result<int> execute(Connection& conn, const std::string& sql, const Args&... args) {
    auto stmt = bound(conn, sql, args...);
    if (!stmt) return fail(std::move(stmt).error());
    if (auto done = stmt->run(); !done) return fail(done.error());
    return conn.changes();
}

// The statement stepped onto its first row; nullopt when it gives none.
template <class... Args>
[[nodiscard]] Result<std::optional<Statement>> first_row(Connection& conn, const std::string& sql,
                                                         const Args&... args) {
    auto stmt = bound(conn, sql, args...);
    if (!stmt) return fail(std::move(stmt).error());
    auto row = stmt->step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return std::optional<Statement>();
    return std::optional<Statement>(std::move(stmt).value());
}

// Whether the query gives a row.
template <class... Args>
[[nodiscard]] Result<bool> exists(Connection& conn, const std::string& sql, const Args&... args) {
    auto row = first_row(conn, sql, args...);
    if (!row) return fail(std::move(row).error());
    return row->has_value();
}

// The first row as row_to_json gives it; nullopt when there is none.
template <class... Args>
[[nodiscard]] Result<std::optional<Json>> query_row(Connection& conn, const std::string& sql,
                                                    const Args&... args) {
    auto row = first_row(conn, sql, args...);
    if (!row) return fail(std::move(row).error());
    if (!row->has_value()) return std::optional<Json>();
    return std::optional<Json>(row_to_json(**row));
}

// Every row as row_to_json gives it, in order.
template <class... Args>
[[nodiscard]] Result<Json> query_rows(Connection& conn, const std::string& sql,
                                      const Args&... args) {
    auto stmt = bound(conn, sql, args...);
    if (!stmt) return fail(std::move(stmt).error());
    return rows_to_json(*stmt);
}

// The first column of the first row (std::int64_t, double or std::string, read as SQLite
// converts it); nullopt when there is no row.
template <class T, class... Args>
[[nodiscard]] Result<std::optional<T>> query_value(Connection& conn, const std::string& sql,
                                                   const Args&... args) {
    auto row = first_row(conn, sql, args...);
    if (!row) return fail(std::move(row).error());
    if (!row->has_value()) return std::optional<T>();
    Statement const& stmt = **row;
    if constexpr (std::is_same_v<T, std::int64_t>) {
        return std::optional<T>(stmt.column_i64(0));
    } else if constexpr (std::is_same_v<T, double>) {
        return std::optional<T>(stmt.column_double(0));
    } else {
        static_assert(std::is_same_v<T, std::string>, "query_value reads integers, reals or texts");
        return std::optional<T>(stmt.column_text(0));
    }
}

}  // namespace zv::db
