/*
 * Freezes the time SQLite sees by registering a copy of the default VFS whose two clock callbacks
 * read one atomic value. The constructor installs the copy once per process and set() stores the
 * moment; the destructor stores the sentinel that sends both callbacks back to the underlying VFS.
 * The value belongs to the process, so all clock objects share it.
 */
#include "support/sqlite_clock.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace zv::test {

namespace {

constexpr char kVfsName[] = "zv_frozen_clock";
// The Unix epoch as a Julian day number in milliseconds, the unit SQLite asks for.
constexpr std::int64_t kUnixEpochJulianMs = 210866760000000;
constexpr std::int64_t kRealTime = 0;

sqlite3_vfs g_base_copy{};
sqlite3_vfs* g_base = nullptr;
std::atomic<std::int64_t> g_frozen_julian_ms{kRealTime};

int current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
    auto const frozen = g_frozen_julian_ms.load();
    if (frozen == kRealTime) {
        if (g_base->iVersion >= 2 && g_base->xCurrentTimeInt64)
            return g_base->xCurrentTimeInt64(g_base, out);
        double days = 0;
        int const rc = g_base->xCurrentTime(g_base, &days);
        *out = static_cast<sqlite3_int64>(days * 86400000.0);
        return rc;
    }
    *out = frozen;
    return SQLITE_OK;
}

int current_time(sqlite3_vfs* vfs, double* out) {
    sqlite3_int64 ms = 0;
    int const rc = current_time_int64(vfs, &ms);
    *out = static_cast<double>(ms) / 86400000.0;
    return rc;
}

void install_once() {
    static std::once_flag once;
    // A second pass would find this VFS as the default and make it its own base, so asking for the
    // real time would recurse without end.
    std::call_once(once, [] {
        g_base = sqlite3_vfs_find(nullptr);
        g_base_copy = *g_base;
        g_base_copy.zName = kVfsName;
        g_base_copy.xCurrentTime = current_time;
        // SQLite looks at xCurrentTimeInt64 only from iVersion 2 on.
        if (g_base_copy.iVersion < 2) g_base_copy.iVersion = 2;
        g_base_copy.xCurrentTimeInt64 = current_time_int64;
        sqlite3_vfs_register(&g_base_copy, 1);
    });
}

}  // namespace

FrozenSqliteClock::FrozenSqliteClock(std::chrono::sys_seconds now) {
    install_once();
    set(now);
}

FrozenSqliteClock::~FrozenSqliteClock() {
    g_frozen_julian_ms.store(kRealTime);
}

void FrozenSqliteClock::set(std::chrono::sys_seconds now) {
    auto const unix_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // One second after the Unix epoch gives 1000 + 210866760000000 = 210866760001000.
    g_frozen_julian_ms.store(unix_ms + kUnixEpochJulianMs);
}

}  // namespace zv::test
