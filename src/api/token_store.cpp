#include "api/token_store.h"

namespace zv::api {

void TokenStore::insert(std::string token, Clock::time_point expires_at) {
    std::lock_guard lock(mutex_);
    tokens_.insert_or_assign(std::move(token), expires_at);
}

bool TokenStore::is_live(const std::string& token, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    std::erase_if(tokens_, [now](auto const& entry) { return entry.second <= now; });
    return tokens_.contains(token);
}

void TokenStore::clear() {
    std::lock_guard lock(mutex_);
    tokens_.clear();
}

}  // namespace zv::api
