#include "api/password_cache.h"

#include <system_error>

#include "db/database.h"

namespace zv::api {

namespace {
constexpr char kPasswordKey[] = "access_password";
constexpr char kLogSuffix[] = "-wal";
}  // namespace

PasswordCache::Stamp PasswordCache::stamp_of(db::Pool& pool) {
    Stamp stamp;
    stamp.commits = pool.settings_commits();
    std::error_code ec;
    auto const& database = pool.file();
    auto const log = std::filesystem::path(database.string() + kLogSuffix);
    stamp.database_time = std::filesystem::last_write_time(database, ec);
    stamp.database_size = std::filesystem::file_size(database, ec);
    stamp.log_time = std::filesystem::last_write_time(log, ec);
    stamp.log_size = std::filesystem::file_size(log, ec);
    return stamp;
}

Result<std::string> PasswordCache::get(db::Pool& pool) {
    // Taken before the read: a change during it makes the next request read again.
    Stamp const now = stamp_of(pool);
    {
        std::lock_guard lock(mutex_);
        if (read_at_ == now) return value_;
    }
    auto stored = db::read_setting(pool, kPasswordKey);
    if (!stored) return fail(std::move(stored).error());
    std::string value = stored->value_or(std::string());
    std::lock_guard lock(mutex_);
    read_at_ = now;
    value_ = value;
    return value;
}

}  // namespace zv::api
