/*
 * Keeps, for each address, its recent attempts and the moment its last queued attempt may run.
 * admit drops attempts older than the window, records the new one and returns its delay; succeeded
 * erases the entry, so counting starts afresh. Both lock the mutex, and the sweep of quiet
 * addresses runs inside admit under that lock.
 */
#include "api/login_throttle.h"

#include <algorithm>

namespace zv::api {
namespace {

using std::chrono::milliseconds;

constexpr auto kWindow = std::chrono::minutes(1);
constexpr std::size_t kFreeAttempts = 5;
constexpr milliseconds kFirstStep{250};
constexpr milliseconds kLongestStep{8'000};
// However many attempts queue up, none waits longer than this.
constexpr milliseconds kLongestWait{60'000};
constexpr std::size_t kForgetAbove = 1024;

// Needs at least kFreeAttempts, or the unsigned subtraction wraps. 5 gives 250 ms, 7 gives 1 s, 10
// or more the 8 s cap.
[[nodiscard]] milliseconds step_after(std::size_t attempts) {
    std::size_t const doublings = std::min<std::size_t>(attempts - kFreeAttempts, 16);
    return std::min(kFirstStep * (std::int64_t{1} << doublings), kLongestStep);
}

}  // namespace

milliseconds LoginThrottle::admit(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (entries_.size() > kForgetAbove) forget_quiet_addresses(now);
    Entry& entry = entries_[address];
    while (!entry.attempts.empty() && now - entry.attempts.front() >= kWindow)
        entry.attempts.pop_front();
    entry.attempts.push_back(now);
    if (entry.attempts.size() <= kFreeAttempts) return milliseconds::zero();

    // At one instant the sixth attempt waits 250 ms and the seventh 250 + 500 = 750 ms.
    Clock::time_point const turn =
        std::max(now, entry.next_turn) + step_after(entry.attempts.size() - 1);
    entry.next_turn = turn;
    return std::min(std::chrono::duration_cast<milliseconds>(turn - now), kLongestWait);
}

void LoginThrottle::succeeded(const std::string& address) {
    std::lock_guard lock(mutex_);
    entries_.erase(address);
}

void LoginThrottle::forget_quiet_addresses(Clock::time_point now) {
    std::erase_if(entries_, [now](auto const& item) {
        auto const& entry = item.second;
        return entry.next_turn <= now &&
               (entry.attempts.empty() || now - entry.attempts.back() >= kWindow);
    });
}

}  // namespace zv::api
