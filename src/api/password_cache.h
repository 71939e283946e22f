#pragma once
// The access password as stored, kept in memory: the login guard reads it for every guarded
// request. It is read again once a committed transaction of this program has changed the
// settings table, or once another connection (of this process or another one) has committed
// anything to the database since it was read.

#include <cstdint>
#include <string>

#include "db/pool.h"
#include "util/result.h"

namespace zv::api {

class PasswordCache {
public:
    PasswordCache();
    // The stored value, "" when no password is set (or its row is missing).
    [[nodiscard]] Result<std::string> get(db::Pool& pool);

private:
    // Each thread keeps its own copy: guarded requests run on every I/O thread at once.
    std::uint64_t const serial_;
};

}  // namespace zv::api
