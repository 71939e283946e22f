/*
 * Turns a set of fields into INSERT or UPDATE text with one placeholder per value, then binds the
 * values in the same order. The text and the binding both walk the fields from first to last, so
 * the same unchanged fields must go to both.
 */
#include "db/sql_build.h"

namespace zv::db {

// Needs at least one field, because SQLite does not accept an empty column list.
std::string insert_sql(std::string_view table, const Fields& fields) {
    std::string names;
    std::string params;
    for (auto const& [name, value] : fields) {
        // An empty names marks the first field, so both lists get their separators in step and end
        // up with equally many entries.
        if (!names.empty()) {
            names += ", ";
            params += ", ";
        }
        names += name;
        params += "?";
    }
    std::string sql = "INSERT INTO ";
    sql += table;
    sql += " (" + names + ") VALUES (" + params + ")";
    return sql;
}

// The table must have an updated_at column, which deal_items and documents, for example, do not.
std::string update_sql(std::string_view table, const Fields& fields) {
    std::string sql = "UPDATE ";
    sql += table;
    sql += " SET ";
    // Every field can end in a comma because updated_at always follows; with no fields the
    // statement is still valid and just renews the time. With two fields the id is parameter 3.
    for (auto const& [name, value] : fields) sql += name + " = ?, ";
    sql += "updated_at = ";
    sql += kNowSql;
    sql += " WHERE id = ?";
    return sql;
}

void bind_fields(Statement& stmt, std::span<const Column> columns, const Fields& fields) {
    for (auto const& [name, value] : fields) bind_by_kind(stmt, column_kind(columns, name), value);
}

}  // namespace zv::db
