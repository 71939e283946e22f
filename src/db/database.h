#pragma once
// Opening corvath.db: pool, schema script, colour reset, column additions, default settings;
// reading a setting.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pool.h"

namespace zv::db {

inline constexpr char kDatabaseFileName[] = "corvath.db";

// Opens (creating when missing) and migrates the database in the data folder.
[[nodiscard]] Result<std::shared_ptr<Pool>> open_database(const std::filesystem::path& data_dir);
// Brings the file to the current schema on one connection (open_database does it on the
// pool's first one; the start, on a pool made before with Pool::make).
[[nodiscard]] Result<void> prepare_database(Connection& conn);

// Copies the write-ahead log into the database file and empties it, so that the next first
// connection of a process has no log to read back. A log that a reader still needs stays.
[[nodiscard]] Result<void> fold_write_ahead_log(Connection& conn);

// Inserts the default settings that are missing: "初始化设置失败: {}" on failure.
[[nodiscard]] Result<void> insert_default_settings(Pool& pool);
[[nodiscard]] Result<void> insert_default_settings(Connection& conn);

// The stored value of a setting; nullopt when its row is missing.
[[nodiscard]] Result<std::optional<std::string>> read_setting(Pool& pool, std::string_view key);
[[nodiscard]] Result<std::optional<std::string>> read_setting(Connection& conn,
                                                              std::string_view key);

// Stores one setting, replacing its value when the key is there; the database error on failure.
[[nodiscard]] Status write_setting(Connection& conn, std::string_view key, std::string_view value);

// The default settings in insertion order.
[[nodiscard]] const std::vector<std::pair<std::string, std::string>>& default_settings();

}  // namespace zv::db
