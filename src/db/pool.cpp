#include "db/pool.h"

namespace zv::db {

namespace {
constexpr int kBusyTimeoutMs = 5000;
}

PooledConnection::PooledConnection(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> conn,
                                   std::chrono::steady_clock::time_point opened_at)
    : pool_(std::move(pool)), conn_(std::move(conn)), opened_at_(opened_at) {}

PooledConnection::~PooledConnection() {
    if (pool_ && conn_) pool_->give_back(std::move(conn_), opened_at_);
}

Pool::Pool(std::filesystem::path file, PoolOptions options)
    : file_(std::move(file)), options_(options) {}

Result<std::shared_ptr<Pool>> Pool::open(const std::filesystem::path& file, PoolOptions options) {
    auto pool = std::make_shared<Pool>(file, options);
    auto first = pool->connect();
    if (!first) return fail(std::move(first).error());
    auto const now = std::chrono::steady_clock::now();
    pool->idle_.push_back(Idle{std::move(*first), now, now});
    pool->open_count_ = 1;
    return pool;
}

Result<std::unique_ptr<Connection>> Pool::connect() const {
    auto conn = Connection::open(file_.string());
    if (!conn) return conn;
    sqlite3_busy_timeout((*conn)->raw(), kBusyTimeoutMs);
    if (auto r = (*conn)->exec("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;"); !r)
        return fail(r.error());
    return conn;
}

Result<PooledConnection> Pool::acquire() {
    using clock = std::chrono::steady_clock;
    auto const deadline = clock::now() + options_.acquire_timeout;
    std::unique_lock lock(mutex_);
    while (true) {
        auto const now = clock::now();
        while (!idle_.empty()) {
            Idle item = std::move(idle_.back());
            idle_.pop_back();
            bool const stale = now - item.idle_since > options_.idle_timeout ||
                               now - item.opened_at > options_.max_lifetime;
            // A connection that waited is checked with a trivial round trip before reuse.
            if (!stale && item.conn->exec("SELECT 1")) {
                return PooledConnection(shared_from_this(), std::move(item.conn),
                                        item.opened_at);
            }
            --open_count_;
        }
        if (open_count_ < options_.max_connections) {
            ++open_count_;
            lock.unlock();
            auto conn = connect();
            if (!conn) {
                std::lock_guard relock(mutex_);
                --open_count_;
                available_.notify_one();
                return fail(std::move(conn).error());
            }
            return PooledConnection(shared_from_this(), std::move(*conn), clock::now());
        }
        if (available_.wait_until(lock, deadline) == std::cv_status::timeout &&
            idle_.empty() && open_count_ >= options_.max_connections) {
            return fail(std::string("pool timed out while waiting for an open connection"));
        }
    }
}

void Pool::give_back(std::unique_ptr<Connection> conn,
                     std::chrono::steady_clock::time_point opened_at) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(Idle{std::move(conn), opened_at, std::chrono::steady_clock::now()});
    }
    available_.notify_one();
}

}  // namespace zv::db
