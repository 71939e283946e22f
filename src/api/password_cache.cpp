#include "api/password_cache.h"

#include <atomic>

#include "db/database.h"
#include "db/query.h"

namespace zv::api {

namespace {

constexpr char kPasswordKey[] = "access_password";
// Changes whenever another connection commits, without a file system call; the commits of
// the connection itself are counted by the pool's settings counter.
constexpr char kDataVersionSql[] = "PRAGMA data_version";

// When a thread's copy was read: the cache, the connection and what had been committed.
struct Stamp {
    std::uint64_t cache = 0;
    std::uint64_t connection = 0;
    std::uint64_t settings_commits = 0;
    std::int64_t data_version = 0;
    bool operator==(const Stamp&) const = default;
};

struct ThreadCopy {
    Stamp read_at;
    std::string value;
};

thread_local ThreadCopy t_copy;

std::uint64_t next_cache_serial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

PasswordCache::PasswordCache() : serial_(next_cache_serial()) {}

Result<std::string> PasswordCache::get(db::Pool& pool) {
    auto conn = pool.acquire();
    if (!conn) return fail(std::move(conn).error());
    // Taken before the read: a change during it makes the next request read again.
    Stamp now{serial_, (**conn).serial(), pool.settings_commits(), 0};
    auto version = db::query_value<std::int64_t>(**conn, kDataVersionSql);
    if (!version) return fail(std::move(version).error());
    now.data_version = version->value_or(0);
    if (t_copy.read_at == now) return t_copy.value;

    auto stored = db::read_setting(**conn, kPasswordKey);
    if (!stored) return fail(std::move(stored).error());
    t_copy = ThreadCopy{now, stored->value_or(std::string())};
    return t_copy.value;
}

}  // namespace zv::api
