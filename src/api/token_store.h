#pragma once
// Login tokens with their expiry, in memory only. Expired tokens are dropped on a timer and
// the store holds a bounded number, dropping the oldest first, so that logins without end
// (with or without a password) cannot grow it without end.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>

namespace zv::api {

inline constexpr std::chrono::seconds kTokenLifetime{43200};
inline constexpr std::size_t kMaxTokens = 10'000;
inline constexpr std::chrono::seconds kTokenSweepInterval{60};

class TokenStore {
public:
    using Clock = std::chrono::steady_clock;

    explicit TokenStore(std::size_t capacity = kMaxTokens,
                        Clock::duration sweep_every = kTokenSweepInterval);
    ~TokenStore();
    TokenStore(const TokenStore&) = delete;
    TokenStore& operator=(const TokenStore&) = delete;

    // Beyond the capacity, the token that expires first goes.
    void insert(std::string token, Clock::time_point expires_at);
    // Live: stored and not expired at `now`.
    [[nodiscard]] bool is_live(const std::string& token, Clock::time_point now);
    void clear();
    [[nodiscard]] std::size_t size();

private:
    void drop_expired(Clock::time_point now);  // the mutex is held
    void sweep_until_stopped(const std::stop_token& stop, Clock::duration every);

    std::size_t const capacity_;
    // Shared by the lookups, which every guarded request makes on every I/O thread.
    std::shared_mutex mutex_;
    std::multimap<Clock::time_point, std::string> by_expiry_;
    std::unordered_map<std::string, std::multimap<Clock::time_point, std::string>::iterator>
        tokens_;
    std::condition_variable_any wake_;
    std::jthread sweeper_;  // last: stopped and joined before the maps go
};

}  // namespace zv::api
