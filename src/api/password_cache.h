#pragma once
// The access password as stored, kept in memory: the login guard reads it for every guarded
// request. It is read again once a committed transaction of this program has changed the
// settings table, or once the database files changed (a write from another process).

#include <cstdint>
#include <filesystem>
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
    struct Stamp {
        std::uint64_t commits = 0;  // the pool's settings commits
        std::filesystem::file_time_type database_time, log_time;
        std::uintmax_t database_size = 0, log_size = 0;
        bool operator==(const Stamp&) const = default;
    };
    [[nodiscard]] static Stamp stamp_of(db::Pool& pool);

    std::mutex mutex_;
    std::optional<Stamp> read_at_;  // taken before the value was read
    std::string value_;
};

}  // namespace zv::api
