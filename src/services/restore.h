#pragma once
// Restoring a backup without touching the open database: the backup's database (checked) and
// uploads are staged in the data folder, and the next start puts them in place before the
// database is opened.

#include <filesystem>
#include <string>
#include <string_view>

#include "db/pool.h"
#include "util/result.h"

namespace zv::services {

// The restore waiting for the next start, and the one still being staged.
inline constexpr char kPendingRestoreFolder[] = "restore.pending";
inline constexpr char kPartialRestoreFolder[] = "restore.partial";

// One plain folder name: not empty, not "." or "..", without "..", "/", "\", ":", a NUL or a
// percent escape that a second decoding would turn into one of them.
[[nodiscard]] bool is_plain_backup_name(std::string_view name);

enum class RestoreStep { BadName, Missing, CopyDatabase, CopyUploads };

struct RestoreFailure {
    RestoreStep step;
    std::string cause;
};

// Checks the name and the backup, copies the live database into "before-restore-" + the
// seconds (its failure is ignored), then stages the backup's database, which must be an SQLite
// database that passes its integrity check, and its uploads. Staging completes as one rename,
// which replaces a restore staged before; a failure before it leaves the live data and that
// earlier restore untouched.
[[nodiscard]] Result<void, RestoreFailure> stage_restore(db::Pool& pool,
                                                         const std::filesystem::path& data_dir,
                                                         std::string_view name,
                                                         std::int64_t seconds);

// Before the database is opened: puts a staged restore in place (the database by one rename,
// after the old write-ahead log and shared-memory files are removed; then the uploads), and
// clears what an interrupted staging or backup left. Safe to repeat after an interruption at
// any point. A failure must keep the database closed.
[[nodiscard]] Status apply_staged_restore(const std::filesystem::path& data_dir);

}  // namespace zv::services
