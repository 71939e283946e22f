#include "api/password_cache.h"

#include "db/database.h"

namespace zv::api {

namespace {
constexpr char kPasswordKey[] = "access_password";
}  // namespace

Result<std::string> PasswordCache::get(db::Pool& pool) {
    // Counted before the read: a commit during it makes the next request read again.
    std::uint64_t const commits = pool.settings_commits();
    {
        std::lock_guard lock(mutex_);
        if (read_at_ == commits) return value_;
    }
    auto stored = db::read_setting(pool, kPasswordKey);
    if (!stored) return fail(std::move(stored).error());
    std::string value = stored->value_or(std::string());
    std::lock_guard lock(mutex_);
    read_at_ = commits;
    value_ = value;
    return value;
}

}  // namespace zv::api
