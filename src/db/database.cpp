#include "db/database.h"

#include <algorithm>
#include <optional>
#include <ranges>
#include <set>
#include <string>
#include <vector>

#include "db/query.h"
#include "db/schema.h"
#include "util/app_error.h"

namespace zv::db {

namespace {

constexpr char kInsertSettingSql[] = "INSERT OR IGNORE INTO settings (key, value) VALUES (?1, ?2)";
constexpr char kUpsertSettingSql[] =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr char kSettingsFailed[] = "初始化设置失败";
constexpr char kSelectSettingSql[] = "SELECT value FROM settings WHERE key = ?1";
constexpr char kSchemaObjectsSql[] =
    "SELECT name FROM sqlite_master WHERE type IN ('table', 'index')";
constexpr char kIfNotExists[] = " IF NOT EXISTS ";

// Table and column of an "ALTER TABLE <table> ADD COLUMN <column> ..." text.
struct AddedColumn {
    std::string table;
    std::string column;
};

[[nodiscard]] std::optional<AddedColumn> added_column(std::string_view sql) {
    std::vector<std::string_view> words;
    for (auto const word : std::views::split(sql, ' '))
        if (words.size() < 6) words.emplace_back(word.begin(), word.end());
    if (words.size() < 6 || words[0] != "ALTER" || words[1] != "TABLE" || words[3] != "ADD" ||
        words[4] != "COLUMN")
        return std::nullopt;
    return AddedColumn{std::string(words[2]), std::string(words[5])};
}

// Whether the file has the column already, from the schema SQLite holds in memory.
[[nodiscard]] bool has_column(Connection& conn, const AddedColumn& added) {
    return sqlite3_table_column_metadata(conn.raw(), "main", added.table.c_str(),
                                         added.column.c_str(), nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
}

// The names of the tables and indexes the schema script creates, in its order.
[[nodiscard]] const std::vector<std::string>& schema_objects() {
    static std::vector<std::string> const names = [] {
        std::vector<std::string> found;
        std::string_view rest = SCHEMA_SQL;
        for (auto at = rest.find(kIfNotExists); at != std::string_view::npos;
             at = rest.find(kIfNotExists)) {
            rest.remove_prefix(at + std::string_view(kIfNotExists).size());
            found.emplace_back(rest.substr(0, rest.find_first_of(" (\n")));
        }
        return found;
    }();
    return names;
}

// Whether the file has every table and index of the schema script, so that running the script
// would create nothing; false when that cannot be read.
[[nodiscard]] bool has_schema_objects(Connection& conn) {
    auto stmt = conn.prepare(kSchemaObjectsSql);
    if (!stmt) return false;
    std::set<std::string, std::less<>> existing;
    while (true) {
        auto row = stmt->step();
        if (!row) return false;
        if (!*row) break;
        existing.insert(stmt->column_text(0));
    }
    return std::ranges::all_of(schema_objects(),
                               [&](const std::string& name) { return existing.contains(name); });
}

// The steps that bring the file to the current schema, in their order.
Result<void> migration_steps(Connection& conn) {
    // On a file that has them all, the script's statements would each find their object there.
    if (!has_schema_objects(conn))
        if (auto r = conn.exec(SCHEMA_SQL); !r) return r;
    if (auto r = conn.exec(BUILT_IN_ROWS); !r) return r;
    if (auto r = conn.exec(TEMPLATE_COLOUR_MIGRATION); !r) return r;
    // Only the additions whose column is missing run: on a current file each one would fail,
    // and the failures cost more than the rest of the start.
    for (std::string_view const sql : COLUMN_MIGRATIONS) {
        auto const added = added_column(sql);
        if (added && has_column(conn, *added)) continue;
        (void)conn.exec(std::string(sql));  // fails where the column is there already
    }
    (void)conn.exec(SEQUENCE_SEED);
    return {};
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& default_settings() {
    static const std::vector<std::pair<std::string, std::string>> settings = {
        {"bind_addr", "0.0.0.0"},
        {"lan_enabled", "true"},
        {"access_password", ""},
        {"auto_open_browser", "true"},
        {"auto_start", "false"},
        {"language", "zh-CN"},
        {"update_url", ZENTAVORO_UPDATE_URL},
    };
    return settings;
}

Result<std::optional<std::string>> read_setting(Pool& pool, std::string_view key) {
    auto conn = pool.acquire();
    if (!conn) return fail(std::move(conn).error());
    return read_setting(**conn, key);
}

Result<std::optional<std::string>> read_setting(Connection& conn, std::string_view key) {
    return query_value<std::string>(conn, kSelectSettingSql, key);
}

Result<std::shared_ptr<Pool>> open_database(const std::filesystem::path& data_dir) {
    auto pool = Pool::open(data_dir / kDatabaseFileName);
    if (!pool) return pool;
    auto conn = (*pool)->acquire();
    if (!conn) return fail(std::move(conn).error());
    if (auto r = prepare_database(**conn); !r) return fail(std::move(r).error());
    return pool;
}

Result<void> prepare_database(Connection& conn) {
    // One transaction: a start commits once instead of once a statement, and a start cut
    // short leaves the file as it was.
    auto transaction = Transaction::begin(conn);
    if (!transaction) return fail(std::move(transaction).error());
    if (auto r = migration_steps(conn); !r) return r;
    return transaction->commit();
}

Result<void> fold_write_ahead_log(Connection& conn) {
    return conn.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

Status write_setting(Connection& conn, std::string_view key, std::string_view value) {
    auto done = execute(conn, kUpsertSettingSql, key, value);
    if (!done) return fail(std::move(done).error());
    return {};
}

Result<void> insert_default_settings(Pool& pool) {
    auto conn = pool.acquire();
    if (!conn) return fail(step_text(kSettingsFailed, conn.error()));
    return insert_default_settings(**conn);
}

Result<void> insert_default_settings(Connection& conn) {
    // One commit for all of them, at every start.
    auto transaction = Transaction::begin(conn);
    if (!transaction) return fail(step_text(kSettingsFailed, transaction.error()));
    for (auto const& [key, value] : default_settings()) {
        auto stmt = conn.prepare_cached(kInsertSettingSql);
        if (!stmt) return fail(step_text(kSettingsFailed, stmt.error()));
        if (auto r = stmt->bind_all(key, value).run(); !r)
            return fail(step_text(kSettingsFailed, r.error()));
    }
    if (auto r = transaction->commit(); !r) return fail(step_text(kSettingsFailed, r.error()));
    return {};
}

}  // namespace zv::db
