#include "db/pool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

namespace zv::db {

namespace {

// A statement waits this long for another connection's write to end: longer than the longest
// write the server accepts (a 10 MiB import, a generation of 100 documents), so that the
// user's own saves wait their turn instead of failing.
constexpr int kBusyTimeoutMs = 30'000;
constexpr char kConnectionPragmas[] = "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;";
constexpr char kHealthCheckSql[] = "SELECT 1";
constexpr std::chrono::milliseconds kShortestReapInterval{1'000};
constexpr std::chrono::milliseconds kLongestReapInterval{30'000};
constexpr char kTimeoutMessage[] = "pool timed out while waiting for an open connection";

// A trivial round trip on the connection's cached statement: no parse, no allocation.
bool answers(Connection& conn) {
    auto stmt = conn.prepare_cached(kHealthCheckSql);
    return stmt && stmt->step().ok();
}

constexpr char kSettingsTable[] = "settings";

thread_local Pool* t_scoped_pool = nullptr;

// Where a thread finds its own connection of a pool without taking the pool's lock. A thread
// serves one pool as a rule; a few slots keep tests that run several servers cheap.
struct OwnSlot {
    std::uint64_t pool = 0;  // the pool's serial
    Connection* conn = nullptr;
    bool lent = false;
};
thread_local std::array<OwnSlot, 4> t_own_slots;
thread_local std::size_t t_next_own_slot = 0;

std::uint64_t next_pool_serial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

ThreadConnectionScope::ThreadConnectionScope(Pool& pool) : previous_(t_scoped_pool) {
    t_scoped_pool = &pool;
}

ThreadConnectionScope::~ThreadConnectionScope() {
    t_scoped_pool = previous_;
}

PooledConnection::PooledConnection(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> conn,
                                   std::chrono::steady_clock::time_point opened_at)
    : pool_(std::move(pool)), conn_(std::move(conn)), opened_at_(opened_at) {}

PooledConnection::PooledConnection(Connection& own, bool& lent) : own_(&own), own_lent_(&lent) {
    lent = true;
}

PooledConnection::PooledConnection(PooledConnection&& other) noexcept
    : pool_(std::move(other.pool_)),
      conn_(std::move(other.conn_)),
      opened_at_(other.opened_at_),
      own_(std::exchange(other.own_, nullptr)),
      own_lent_(std::exchange(other.own_lent_, nullptr)) {}

PooledConnection& PooledConnection::operator=(PooledConnection&& other) noexcept {
    if (this != &other) {
        give_back();
        pool_ = std::move(other.pool_);
        conn_ = std::move(other.conn_);
        opened_at_ = other.opened_at_;
        own_ = std::exchange(other.own_, nullptr);
        own_lent_ = std::exchange(other.own_lent_, nullptr);
    }
    return *this;
}

PooledConnection::~PooledConnection() {
    give_back();
}

void PooledConnection::give_back() {
    if (own_) {
        // The next request on this thread starts clean, whatever this one left open.
        if (sqlite3_get_autocommit(own_->raw()) == 0) (void)own_->exec("ROLLBACK");
        *own_lent_ = false;
        own_ = nullptr;
        own_lent_ = nullptr;
    }
    if (pool_ && conn_) pool_->give_back(std::move(conn_), opened_at_);
    pool_.reset();
}

Pool::Pool(std::filesystem::path file, PoolOptions options)
    : file_(std::move(file)), options_(options), serial_(next_pool_serial()) {}

Result<std::shared_ptr<Pool>> Pool::open(const std::filesystem::path& file, PoolOptions options) {
    auto pool = make(file, options);
    auto first = pool->connect();
    if (!first) return fail(std::move(first).error());
    auto const now = Clock::now();
    std::lock_guard lock(pool->mutex_);
    pool->idle_.push_back(Idle{std::move(*first), now, now});
    pool->open_count_ = 1;
    pool->start_reaper_locked();
    return pool;
}

std::shared_ptr<Pool> Pool::make(const std::filesystem::path& file, PoolOptions options) {
    return std::make_shared<Pool>(file, options);
}

void Pool::start_reaper_locked() {
    // Made with the first idle connection, the first thing it could close: the start of the
    // program does not wait for a thread that has nothing to do yet. It holds no ownership:
    // the pool's destructor stops and joins it.
    if (!reaper_.joinable()) reaper_ = std::jthread([this](std::stop_token stop) { reap(stop); });
}

Result<std::unique_ptr<Connection>> Pool::connect() const {
    auto conn = Connection::open(file_.string());
    if (!conn) return conn;
    sqlite3_busy_timeout((*conn)->raw(), kBusyTimeoutMs);
    if (auto r = (*conn)->exec(kConnectionPragmas); !r) return fail(r.error());
    (*conn)->count_commits_changing(kSettingsTable, settings_commits_);
    return conn;
}

bool Pool::expired(const Idle& item, Clock::time_point now) const {
    return now - item.idle_since >= options_.idle_timeout ||
           now - item.opened_at >= options_.max_lifetime;
}

std::size_t Pool::open_connections() {
    std::lock_guard lock(mutex_);
    return open_count_;
}

std::optional<Result<PooledConnection>> Pool::acquire_thread_own() {
    for (auto& slot : t_own_slots) {
        if (slot.pool != serial_) continue;
        if (slot.lent) return std::nullopt;  // lent already: a shared one serves
        return Result<PooledConnection>(PooledConnection(*slot.conn, slot.lent));
    }
    auto conn = thread_own_connection();
    if (!conn) return Result<PooledConnection>(fail(std::move(conn).error()));
    // A slot of a pool that is gone, or the least recently filled one; never one on loan.
    for (std::size_t tried = 0; tried < t_own_slots.size(); ++tried) {
        auto& slot = t_own_slots[t_next_own_slot];
        t_next_own_slot = (t_next_own_slot + 1) % t_own_slots.size();
        if (slot.lent) continue;
        slot = OwnSlot{serial_, *conn, false};
        return Result<PooledConnection>(PooledConnection(*slot.conn, slot.lent));
    }
    return std::nullopt;
}

Result<Connection*> Pool::thread_own_connection() {
    auto const thread = std::this_thread::get_id();
    {
        std::lock_guard lock(thread_own_mutex_);
        if (auto found = thread_own_.find(thread); found != thread_own_.end())
            return found->second.get();
    }
    auto conn = connect();
    if (!conn) return fail(std::move(conn).error());
    std::lock_guard lock(thread_own_mutex_);
    return (thread_own_[thread] = std::move(*conn)).get();
}

Result<PooledConnection> Pool::acquire() {
    if (t_scoped_pool == this)
        if (auto own = acquire_thread_own()) return std::move(*own);
    auto const deadline = Clock::now() + options_.acquire_timeout;
    std::unique_lock lock(mutex_);
    while (true) {
        while (!idle_.empty()) {
            Idle item = std::move(idle_.back());
            idle_.pop_back();
            bool usable = !expired(item, Clock::now());
            if (usable) {
                // A connection that waited is checked with a trivial round trip before reuse.
                lock.unlock();
                usable = answers(*item.conn);
                if (usable)
                    return PooledConnection(shared_from_this(), std::move(item.conn),
                                            item.opened_at);
                item.conn.reset();
                lock.lock();
            }
            --open_count_;
        }
        if (open_count_ < options_.max_connections) {
            ++open_count_;
            lock.unlock();
            auto conn = connect();
            if (!conn) {
                {
                    std::lock_guard relock(mutex_);
                    --open_count_;
                }
                available_.notify_one();
                return fail(std::move(conn).error());
            }
            return PooledConnection(shared_from_this(), std::move(*conn), Clock::now());
        }
        if (available_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
            open_count_ >= options_.max_connections) {
            return fail(std::string(kTimeoutMessage));
        }
    }
}

void Pool::give_back(std::unique_ptr<Connection> conn, Clock::time_point opened_at) {
    // A transaction left open would hold the write lock for every later user.
    if (sqlite3_get_autocommit(conn->raw()) == 0) (void)conn->exec("ROLLBACK");
    auto const now = Clock::now();
    if (now - opened_at >= options_.max_lifetime) {
        conn.reset();
        {
            std::lock_guard lock(mutex_);
            --open_count_;
        }
    } else {
        std::lock_guard lock(mutex_);
        idle_.push_back(Idle{std::move(conn), opened_at, now});
        start_reaper_locked();
    }
    available_.notify_one();
}

void Pool::reap(std::stop_token stop) {
    // Expired connections are also refused at acquire, so a coarse sweep is enough.
    auto const interval = std::clamp(std::min(options_.idle_timeout, options_.max_lifetime),
                                     kShortestReapInterval, kLongestReapInterval);
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        reaper_wake_.wait_for(lock, stop, interval, [] { return false; });
        std::vector<std::unique_ptr<Connection>> closing;
        auto const now = Clock::now();
        std::erase_if(idle_, [&](Idle& item) {
            if (!expired(item, now)) return false;
            closing.push_back(std::move(item.conn));
            return true;
        });
        open_count_ -= closing.size();
        if (closing.empty()) continue;
        lock.unlock();
        closing.clear();
        available_.notify_all();
        lock.lock();
    }
}

}  // namespace zv::db
