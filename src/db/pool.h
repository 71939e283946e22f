#pragma once
// A pool of at most five SQLite connections shared by every request.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "db/sqlite.h"

namespace zv::db {

class Pool;

// A connection on loan from the pool; it goes back when this is destroyed.
class PooledConnection {
public:
    PooledConnection(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> conn,
                     std::chrono::steady_clock::time_point opened_at);
    // A thread's own connection, which stays with its pool: `lent` is cleared when this ends.
    PooledConnection(Connection& own, bool& lent);
    PooledConnection(PooledConnection&& other) noexcept;
    // Returns the connection it held before taking the other one.
    PooledConnection& operator=(PooledConnection&& other) noexcept;
    ~PooledConnection();
    Connection& operator*() { return *get(); }
    Connection* operator->() { return get(); }

private:
    [[nodiscard]] Connection* get() { return own_ ? own_ : conn_.get(); }
    void give_back();
    std::shared_ptr<Pool> pool_;
    std::unique_ptr<Connection> conn_;
    std::chrono::steady_clock::time_point opened_at_;
    Connection* own_ = nullptr;
    bool* own_lent_ = nullptr;
};

// While one is alive, acquire() on this thread takes the thread's own connection of the pool
// (opened on first use, kept with the pool) before any shared one: for short reads on a
// server's I/O threads, which must never wait for a connection long work holds.
class ThreadConnectionScope {
public:
    explicit ThreadConnectionScope(Pool& pool);
    ~ThreadConnectionScope();
    ThreadConnectionScope(const ThreadConnectionScope&) = delete;
    ThreadConnectionScope& operator=(const ThreadConnectionScope&) = delete;

private:
    Pool* previous_;
};

struct PoolOptions {
    std::size_t max_connections = 5;
    std::chrono::milliseconds acquire_timeout{30'000};
    std::chrono::milliseconds idle_timeout{10 * 60'000};
    std::chrono::milliseconds max_lifetime{30 * 60'000};
};

class Pool : public std::enable_shared_from_this<Pool> {
public:
    // Opens one connection at once so that a file that cannot be opened fails here.
    static Result<std::shared_ptr<Pool>> open(const std::filesystem::path& file,
                                              PoolOptions options = {});
    // A pool that opens its first connection at its first acquire().
    static std::shared_ptr<Pool> make(const std::filesystem::path& file, PoolOptions options = {});
    [[nodiscard]] Result<PooledConnection> acquire();
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    // Connections open right now, lent or idle (threads' own ones not counted).
    [[nodiscard]] std::size_t open_connections();
    // How many committed transactions have changed the settings table so far.
    [[nodiscard]] std::uint64_t settings_commits() const {
        return settings_commits_.load(std::memory_order_acquire);
    }

    Pool(std::filesystem::path file, PoolOptions options);
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

private:
    friend class PooledConnection;
    using Clock = std::chrono::steady_clock;
    struct Idle {
        std::unique_ptr<Connection> conn;
        Clock::time_point opened_at;
        Clock::time_point idle_since;
    };
    void give_back(std::unique_ptr<Connection> conn, Clock::time_point opened_at);
    [[nodiscard]] std::optional<Result<PooledConnection>> acquire_thread_own();
    [[nodiscard]] Result<Connection*> thread_own_connection();
    [[nodiscard]] Result<std::unique_ptr<Connection>> connect() const;
    [[nodiscard]] bool expired(const Idle& item, Clock::time_point now) const;
    // Closes the idle connections past their idle time or lifetime, until stopped.
    void reap(std::stop_token stop);
    // Starts the reaper unless it runs; called with `mutex_` held.
    void start_reaper_locked();

    std::filesystem::path file_;
    PoolOptions options_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::condition_variable_any reaper_wake_;
    std::vector<Idle> idle_;
    mutable std::atomic<std::uint64_t> settings_commits_{0};  // counted by the connections
    // Names the pool in the threads' slots, which outlive it: never reused, unlike an address.
    std::uint64_t const serial_;
    std::mutex thread_own_mutex_;
    // The threads' own connections, opened on first use and closed with the pool; each thread
    // finds its own through a slot of its own, without this lock.
    std::map<std::thread::id, std::unique_ptr<Connection>> thread_own_;
    std::size_t open_count_ = 0;
    // Last, so that it stops before the members it reads are destroyed.
    std::jthread reaper_;
};

}  // namespace zv::db
