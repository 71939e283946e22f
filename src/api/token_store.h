#pragma once
// Login tokens with their expiry, in memory only.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zv::api {

inline constexpr std::chrono::seconds kTokenLifetime{43200};

class TokenStore {
public:
    using Clock = std::chrono::steady_clock;

    void insert(std::string token, Clock::time_point expires_at);
    // Drops every expired entry, then looks the token up.
    [[nodiscard]] bool is_live(const std::string& token, Clock::time_point now);
    void clear();

private:
    std::mutex mutex_;
    std::unordered_map<std::string, Clock::time_point> tokens_;
};

}  // namespace zv::api
