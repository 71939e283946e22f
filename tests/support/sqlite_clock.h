#pragma once
// A settable clock for SQLite's 'now', for tests of year roll-over and dates.
//
// The first FrozenSqliteClock installs a VFS that forwards everything to the default VFS
// except the current time, and makes it the default, so it applies to every connection
// opened afterwards: create the clock before the server or database.

#include <chrono>

namespace zv::test {

class FrozenSqliteClock {
public:
    explicit FrozenSqliteClock(std::chrono::sys_seconds now);
    ~FrozenSqliteClock();  // SQLite's 'now' is the real time again
    FrozenSqliteClock(const FrozenSqliteClock&) = delete;
    FrozenSqliteClock& operator=(const FrozenSqliteClock&) = delete;

    void set(std::chrono::sys_seconds now);
};

}  // namespace zv::test
