#pragma once
// Thin RAII layer over SQLite: connections, prepared statements, transactions.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/result.h"

namespace zv::db {

// SQLite's own error text, as the messages "查询失败: {}" and the like carry it.
using Error = std::string;

class RowJsonWriter;

// What a cached statement keeps from one loan to the next.
struct CachedState {
    bool lent = false;
    // How its rows are written as JSON text, worked out on first use: the result columns of
    // one SQL text stay the same.
    std::shared_ptr<const RowJsonWriter> row_writer;
};

// A Statement must not outlive the Connection that prepared it.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3_stmt* stmt, bool owned);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binding: the next argument (1-based positions are counted internally).
    Statement& bind(std::int64_t v);
    Statement& bind(int v) { return bind(static_cast<std::int64_t>(v)); }
    Statement& bind(double v);
    Statement& bind(std::string_view v);
    Statement& bind(const char* v) { return bind(std::string_view(v)); }
    Statement& bind(const std::string& v) { return bind(std::string_view(v)); }
    Statement& bind_null();
    // An empty optional binds SQL NULL.
    template <class T>
    Statement& bind(const std::optional<T>& v) {
        return v ? bind(*v) : bind_null();
    }
    // Text that stays alive and unchanged until the statement is next reset or destroyed,
    // read in place instead of copied: for bulk inserts from a buffer.
    Statement& bind_borrowed(std::string_view v);
    template <class... Args>
    Statement& bind_all(const Args&... args) {
        (bind(args), ...);
        return *this;
    }

    // true: a row is ready; false: done.
    [[nodiscard]] Result<bool> step();
    // Runs the statement to its end, for statements that return no rows.
    [[nodiscard]] Result<void> run();
    void reset();

    [[nodiscard]] int column_count() const;
    [[nodiscard]] std::string column_name(int i) const;
    // Declared type of a result column as SQLite reports it ("" for expressions).
    [[nodiscard]] std::string column_decltype(int i) const;
    [[nodiscard]] int column_type(int i) const;  // SQLITE_INTEGER, ...
    [[nodiscard]] bool is_null(int i) const;
    [[nodiscard]] std::int64_t column_i64(int i) const;
    [[nodiscard]] double column_double(int i) const;
    [[nodiscard]] std::string column_text(int i) const;
    // The column's bytes in place: valid until the next step, reset or read of the column in
    // another form.
    [[nodiscard]] std::string_view column_view(int i) const;

    [[nodiscard]] sqlite3_stmt* raw() const { return stmt_; }
    // What the connection keeps with a cached statement; none for a one-off statement.
    [[nodiscard]] CachedState* cached_state() const { return cached_; }

private:
    friend class Connection;
    // A cached statement on loan; `cached.lent` is cleared when the loan ends.
    static Statement borrowed(sqlite3_stmt* stmt, CachedState& cached);
    void release();
    void note_bind(int rc);
    [[nodiscard]] std::string error_text() const;
    sqlite3_stmt* stmt_ = nullptr;
    bool owned_ = true;
    CachedState* cached_ = nullptr;
    int next_index_ = 1;
    // The first failed bind; reported by the next step instead of running with a gap.
    int bind_error_ = SQLITE_OK;
};

class Connection {
public:
    static Result<std::unique_ptr<Connection>> open(const std::string& path);
    explicit Connection(sqlite3* db);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // A statement prepared once per connection and kept for reuse: for fixed SQL texts.
    // While one loan of a text is alive, a second request for it gets a fresh statement.
    [[nodiscard]] Result<Statement> prepare_cached(const std::string& sql);
    // A one-off statement, for SQL texts built at run time.
    [[nodiscard]] Result<Statement> prepare(std::string_view sql);
    // Runs a batch of statements separated by ";", stopping at the first failure.
    [[nodiscard]] Result<void> exec(const std::string& sql);

    [[nodiscard]] std::int64_t last_insert_rowid() const;
    [[nodiscard]] int changes() const;
    [[nodiscard]] std::string last_error() const;
    [[nodiscard]] sqlite3* raw() const { return db_; }
    // Names this connection among all the process has opened; never reused.
    [[nodiscard]] std::uint64_t serial() const { return serial_; }

    // Adds one to `commits` after every committed transaction of this connection that changed
    // `table`. The counter must outlive the connection.
    void count_commits_changing(std::string table, std::atomic<std::uint64_t>& commits);

private:
    struct ChangeWatch {
        std::string table;
        std::atomic<std::uint64_t>* commits = nullptr;
        bool touched = false;  // in the transaction under way
    };
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        CachedState state;
    };
    sqlite3* db_ = nullptr;
    std::uint64_t serial_;
    // Node-based, so the address of each entry's state stays valid.
    std::unordered_map<std::string, CachedStatement> cache_;
    std::unique_ptr<ChangeWatch> watch_;  // outlives the hooks: the handle closes first
};

// Commits explicitly; rolls back when it goes out of scope uncommitted.
class Transaction {
public:
    static Result<Transaction> begin(Connection& conn);
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    ~Transaction();
    [[nodiscard]] Result<void> commit();

private:
    explicit Transaction(Connection* conn) : conn_(conn) {}
    Connection* conn_ = nullptr;
};

}  // namespace zv::db
