/*
 * Wraps SQLite handles so that statements, connections and transactions clean up after themselves
 * and errors come back as text. A connection hands out either one-off statements, finalized at the
 * end of their life, or loans from its cache, which are only reset and marked free again. Values
 * are bound from left to right, then step or run executes the statement; a failed bind is held
 * back until that point. An optional watch on one table counts the commits that changed it.
 */
#include "db/sqlite.h"

#include <utility>

#include "db/sqlite_mutex.h"

namespace zv::db {

namespace {
// SQLite's own default for checkpointing the write-ahead log.
constexpr int kAutoCheckpointFrames = 1000;
}  // namespace

namespace {

// Before the library's first use. Its memory statistics take one process-wide mutex on every
// allocation, which makes the connections of the pool queue behind each other; nothing here
// reads them. A failure (the library already in use) only keeps the statistics on, or the
// library's own mutexes.
bool configure_library() {
    // Both calls are made before their results are combined; joined directly with &&, a failure of
    // the first would skip the second.
    bool const spinning = use_spinning_mutexes();
    bool const no_statistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    return spinning && no_statistics;
}

}  // namespace

Statement::Statement(sqlite3_stmt* stmt, bool owned) : stmt_(stmt), owned_(owned) {}

Statement Statement::borrowed(sqlite3_stmt* stmt, CachedState& cached) {
    Statement s(stmt, false);
    // Marks the entry as taken until release clears the flag through cached_, so the cache entry
    // has to stay at its address for the whole loan.
    cached.lent = true;
    s.cached_ = &cached;
    return s;
}

// The source is left with neither handle nor loan, so its destructor does nothing and the
// statement is released once.
Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      owned_(other.owned_),
      cached_(std::exchange(other.cached_, nullptr)),
      next_index_(other.next_index_),
      bind_error_(other.bind_error_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Ends this object's own statement or loan first; otherwise an owned handle would leak, or
        // a cache entry would stay lent for good.
        release();
        stmt_ = std::exchange(other.stmt_, nullptr);
        owned_ = other.owned_;
        cached_ = std::exchange(other.cached_, nullptr);
        next_index_ = other.next_index_;
        bind_error_ = other.bind_error_;
    }
    return *this;
}

Statement::~Statement() {
    release();
}

void Statement::release() {
    if (stmt_ != nullptr) {
        if (owned_) {
            sqlite3_finalize(stmt_);
        } else {
            // A cached statement stays prepared; only its state is cleared for the next user.
            sqlite3_reset(stmt_);
            // A reset alone keeps the bound values, so the next user would start with the old
            // ones, including pointers to borrowed text that may be gone.
            sqlite3_clear_bindings(stmt_);
        }
    }
    if (cached_ != nullptr) cached_->lent = false;
    stmt_ = nullptr;
    cached_ = nullptr;
}

void Statement::note_bind(int rc) {
    // Later failures do not replace the first, which is the one that step reports.
    if (rc != SQLITE_OK && bind_error_ == SQLITE_OK) bind_error_ = rc;
}

Statement& Statement::bind(std::int64_t v) {
    // The position moves on even when the bind fails, so the arguments after it keep their own
    // places.
    note_bind(sqlite3_bind_int64(stmt_, next_index_++, v));
    return *this;
}

Statement& Statement::bind(double v) {
    note_bind(sqlite3_bind_double(stmt_, next_index_++, v));
    return *this;
}

Statement& Statement::bind(std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
    // away right after it.
    note_bind(sqlite3_bind_text64(stmt_, next_index_++, v.data(), v.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind_borrowed(std::string_view v) {
    // A view without data is the empty text, not SQL NULL.
    char const* text = v.data() != nullptr ? v.data() : "";
    note_bind(
        sqlite3_bind_text64(stmt_, next_index_++, text, v.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind_null() {
    note_bind(sqlite3_bind_null(stmt_, next_index_++));
    return *this;
}

Result<bool> Statement::step() {
    // The statement is not run at all after a failed bind, and each further step gives the same
    // error until reset clears it.
    if (bind_error_ != SQLITE_OK) return fail(std::string(sqlite3_errstr(bind_error_)));
    int const rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return fail(error_text());
}

Result<void> Statement::run() {
    // Rows that the statement does return are stepped over and dropped.
    while (true) {
        auto r = step();
        if (!r) return fail(std::move(r).error());
        if (!*r) return {};
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    next_index_ = 1;
    bind_error_ = SQLITE_OK;
}

int Statement::column_count() const {
    return sqlite3_column_count(stmt_);
}

std::string Statement::column_name(int i) const {
    char const* name = sqlite3_column_name(stmt_, i);
    return name ? name : "";
}

std::string Statement::column_decltype(int i) const {
    char const* t = sqlite3_column_decltype(stmt_, i);
    return t ? t : "";
}

int Statement::column_type(int i) const {
    return sqlite3_column_type(stmt_, i);
}

bool Statement::is_null(int i) const {
    return column_type(i) == SQLITE_NULL;
}

std::int64_t Statement::column_i64(int i) const {
    return sqlite3_column_int64(stmt_, i);
}

double Statement::column_double(int i) const {
    return sqlite3_column_double(stmt_, i);
}

std::string Statement::column_text(int i) const {
    // The text is fetched before its length, because fetching may convert the value and change its
    // byte count. Passing the length keeps zero bytes inside the text. SQL NULL comes out as an
    // empty string, so is_null is needed to tell the two apart.
    auto const* p = reinterpret_cast<char const*>(sqlite3_column_text(stmt_, i));
    int const n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::string_view Statement::column_view(int i) const {
    auto const* p = reinterpret_cast<char const*>(sqlite3_column_text(stmt_, i));
    int const n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

std::string Statement::error_text() const {
    // The message belongs to the connection's latest failed call, so it has to be read before
    // another call on the same connection.
    sqlite3* db = sqlite3_db_handle(stmt_);
    return db ? sqlite3_errmsg(db) : "unknown database error";
}

Result<std::unique_ptr<Connection>> Connection::open(const std::string& path) {
    // The static runs once in the process, before the first open here, since sqlite3_config is
    // refused once the library is initialized.
    static bool const configured = configure_library();
    (void)configured;
    sqlite3* raw = nullptr;
    // NOMUTEX leaves out the lock per connection, so two threads must not use one connection, or
    // its statements, at the same time.
    int const flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int const rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // A failed open usually still yields a handle that must be closed, so it gets its owner before
    // the result is checked.
    auto conn = std::make_unique<Connection>(raw);
    if (rc != SQLITE_OK) {
        // The text is copied while the handle is still open; there is no handle only when SQLite
        // could not allocate one.
        std::string msg = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return fail(std::move(msg));
    }
    sqlite3_extended_result_codes(raw, 0);
    return conn;
}

Connection::Connection(sqlite3* db) : db_(db) {
    static std::atomic<std::uint64_t> next{1};
    // Relaxed order is enough, as the numbers only have to differ and guard no other data.
    serial_ = next.fetch_add(1, std::memory_order_relaxed);
}

Connection::~Connection() {
    // Cached statements go first, because sqlite3_close_v2 keeps a handle alive in the background
    // while statements on it remain.
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
    if (db_) sqlite3_close_v2(db_);
}

void Connection::count_commits_changing(std::string table, std::atomic<std::uint64_t>& commits) {
    watch_ = std::make_unique<ChangeWatch>(ChangeWatch{std::move(table), &commits, false});
    sqlite3_update_hook(
        db_,
        [](void* watch, int, const char*, const char* table, sqlite3_int64) {
            auto* w = static_cast<ChangeWatch*>(watch);
            // Only sets a flag, so a transaction that inserts three rows into the table still adds
            // one to the count.
            if (w->table == table) w->touched = true;
        },
        watch_.get());
    sqlite3_rollback_hook(
        db_, [](void* watch) { static_cast<ChangeWatch*>(watch)->touched = false; }, watch_.get());
    // In WAL mode this runs once a commit is done and its lock released, so a reader that
    // sees the new count also sees the new rows. It takes the place of the automatic
    // checkpoint, which it therefore does itself.
    sqlite3_wal_hook(
        db_,
        [](void* watch, sqlite3* db, const char* name, int frames) {
            auto* w = static_cast<ChangeWatch*>(watch);
            if (w->touched) {
                w->touched = false;
                w->commits->fetch_add(1, std::memory_order_release);
            }
            // A commit that leaves 999 frames in the log does nothing here; at 1000 the log is
            // checkpointed. A failure can be ignored because the frames stay and a later commit
            // tries again.
            if (frames >= kAutoCheckpointFrames) (void)sqlite3_wal_checkpoint(db, name);
            return SQLITE_OK;
        },
        watch_.get());
}

Result<Statement> Connection::prepare_cached(const std::string& sql) {
    // The exact text is the key, so texts that differ only in spacing are prepared separately.
    if (auto it = cache_.find(sql); it != cache_.end()) {
        // Two live loans of one statement would bind and step over each other.
        if (it->second.state.lent) return prepare(sql);
        return Statement::borrowed(it->second.stmt, it->second.state);
    }
    sqlite3_stmt* stmt = nullptr;
    int const rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) return fail(last_error());
    // Stored only after a successful prepare, so a text that failed, for instance because its
    // table did not exist yet, is tried afresh next time.
    auto const it = cache_.emplace(sql, CachedStatement{stmt, {}}).first;
    return Statement::borrowed(it->second.stmt, it->second.state);
}

Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    int const rc =
        sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) return fail(last_error());
    return Statement(stmt, true);
}

Result<void> Connection::exec(const std::string& sql) {
    char* err = nullptr;
    int const rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message is copied before sqlite3_free releases the buffer it came from.
        std::string msg = err ? err : last_error();
        sqlite3_free(err);
        return fail(std::move(msg));
    }
    return {};
}

std::int64_t Connection::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(db_);
}

int Connection::changes() const {
    // Counts the rows of the latest completed INSERT, UPDATE or DELETE, so it has to be read
    // before the next one runs.
    return sqlite3_changes(db_);
}

std::string Connection::last_error() const {
    return sqlite3_errmsg(db_);
}

Result<Transaction> Transaction::begin(Connection& conn) {
    // IMMEDIATE takes the write lock at once, so a database locked by another writer is reported
    // here and not at the first write halfway through.
    if (auto r = conn.exec("BEGIN IMMEDIATE"); !r) return fail(r.error());
    return Transaction(&conn);
}

Transaction::Transaction(Transaction&& other) noexcept
    : conn_(std::exchange(other.conn_, nullptr)) {}

Transaction::~Transaction() {
    // A destructor cannot return an error, so the result is dropped.
    if (conn_) (void)conn_->exec("ROLLBACK");
}

Result<void> Transaction::commit() {
    // After a failed COMMIT conn_ stays set, so the destructor still rolls back. After success it
    // is null, so commit must not be called again.
    auto r = conn_->exec("COMMIT");
    if (!r) return r;
    conn_ = nullptr;
    return {};
}

}  // namespace zv::db
