#pragma once
// Backups in the data folder: each a folder under "backups" with a consistent copy of the
// database and of the uploads tree. A folder gets its final name only once it is complete.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "util/result.h"

namespace zv::services {

inline constexpr char kBackupsFolder[] = "backups";
inline constexpr char kUploadsFolder[] = "uploads";
inline constexpr char kBackupPrefix[] = "backup-";
inline constexpr char kBeforeRestorePrefix[] = "before-restore-";
// A folder still being written carries this prefix; it is never listed, and a start removes
// the ones an interrupted run left behind.
inline constexpr char kIncompletePrefix[] = ".incomplete-";

// Whole seconds since 1970-01-01 UTC, 0 for a clock before it.
[[nodiscard]] std::int64_t unix_seconds(std::chrono::system_clock::time_point now);

struct BackupEntry {
    std::string name;
    bool valid = false;  // the folder holds the database file
};

// Every folder under "backups" but the incomplete ones, names descending by their bytes; an
// empty list when the folder cannot be read.
[[nodiscard]] std::vector<BackupEntry> list_backups(const std::filesystem::path& data_dir);

enum class BackupStep { CreateFolder, CopyDatabase, CopyUploads };

struct BackupFailure {
    BackupStep step;
    std::string cause;
};

struct BackupMade {
    std::string name;
    std::filesystem::path path;
};

// "backup-" + the seconds: the database through the pool and, when there is one, the uploads
// tree. A failed backup leaves nothing behind; an existing folder of that name is kept as it
// is and the new backup fails at the database step.
[[nodiscard]] Result<BackupMade, BackupFailure> create_backup(db::Pool& pool,
                                                              const std::filesystem::path& data_dir,
                                                              std::int64_t seconds);

// The database alone into "before-restore-" + the seconds, made the same way.
[[nodiscard]] Result<BackupMade, BackupFailure> create_safety_copy(
    db::Pool& pool, const std::filesystem::path& data_dir, std::int64_t seconds);

// Removes the incomplete folders an interrupted backup left; errors are ignored.
void remove_incomplete_backups(const std::filesystem::path& data_dir);

}  // namespace zv::services
