#include "api/token_store.h"

namespace zv::api {

TokenStore::TokenStore(std::size_t capacity, Clock::duration sweep_every)
    : capacity_(capacity), sweeper_([this, sweep_every](const std::stop_token& stop) {
          sweep_until_stopped(stop, sweep_every);
      }) {}

TokenStore::~TokenStore() {
    sweeper_.request_stop();
    wake_.notify_all();
}

void TokenStore::insert(std::string token, Clock::time_point expires_at) {
    std::lock_guard lock(mutex_);
    if (auto it = tokens_.find(token); it != tokens_.end()) {
        by_expiry_.erase(it->second);
        tokens_.erase(it);
    }
    while (!tokens_.empty() && tokens_.size() >= capacity_) {
        tokens_.erase(by_expiry_.begin()->second);
        by_expiry_.erase(by_expiry_.begin());
    }
    auto const placed = by_expiry_.emplace(expires_at, token);
    tokens_.emplace(std::move(token), placed);
}

bool TokenStore::is_live(const std::string& token, Clock::time_point now) {
    std::shared_lock lock(mutex_);
    auto const found = tokens_.find(token);
    return found != tokens_.end() && found->second->first > now;
}

void TokenStore::clear() {
    std::lock_guard lock(mutex_);
    tokens_.clear();
    by_expiry_.clear();
}

std::size_t TokenStore::size() {
    std::lock_guard lock(mutex_);
    return tokens_.size();
}

void TokenStore::drop_expired(Clock::time_point now) {
    while (!by_expiry_.empty() && by_expiry_.begin()->first <= now) {
        tokens_.erase(by_expiry_.begin()->second);
        by_expiry_.erase(by_expiry_.begin());
    }
}

void TokenStore::sweep_until_stopped(const std::stop_token& stop, Clock::duration every) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        // Wakes early only to stop.
        wake_.wait_for(lock, stop, every, [] { return false; });
        if (!stop.stop_requested()) drop_expired(Clock::now());
    }
}

}  // namespace zv::api
