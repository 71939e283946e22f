#pragma once
// The access password as stored, kept in memory: the login guard reads it for every guarded
// request. It is read again once a committed transaction has changed the settings table.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "db/pool.h"
#include "util/result.h"

namespace zv::api {

class PasswordCache {
public:
    // The stored value, "" when no password is set (or its row is missing).
    [[nodiscard]] Result<std::string> get(db::Pool& pool);

private:
    std::mutex mutex_;
    std::optional<std::uint64_t> read_at_;  // the pool's settings commits when it was read
    std::string value_;
};

}  // namespace zv::api
