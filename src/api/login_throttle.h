#pragma once
// Slows password guessing from one address: after five attempts within a minute that did not
// end in a login, each further attempt waits its turn behind the previous one, 250 ms at
// first and twice as long with every attempt, up to 8 s apart. A successful login clears the
// address. The wait is spent on a timer, never on a thread.

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zv::api {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // Notes one attempt from the address and says how long it waits before its check.
    [[nodiscard]] std::chrono::milliseconds admit(const std::string& address,
                                                  Clock::time_point now);
    void succeeded(const std::string& address);

private:
    struct Entry {
        std::deque<Clock::time_point> attempts;  // within the last minute, oldest first
        Clock::time_point next_turn{};
    };
    void forget_quiet_addresses(Clock::time_point now);  // the mutex is held

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zv::api
