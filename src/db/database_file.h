#pragma once
// Whole-file work on a database: a consistent copy of the open one, the check of a copy before
// it is put in place, and the files SQLite keeps beside it.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace zv::db {

// The write-ahead log, its shared-memory index and a rollback journal: a database put in place
// of another must not meet the old one's.
inline constexpr std::array<std::string_view, 3> kCompanionSuffixes{"-wal", "-shm", "-journal"};

// `text` as an SQL string literal: in single quotes, each single quote doubled.
[[nodiscard]] std::string sql_text_literal(std::string_view text);

// SQLite writes a complete copy of the connection's database, as one consistent state, into
// `target`, which must not exist yet.
[[nodiscard]] Status vacuum_into(Connection& conn, const std::filesystem::path& target);

// Succeeds only for an SQLite database file that passes PRAGMA integrity_check; opened
// read-only. The failure says why in a sentence for the user.
[[nodiscard]] Status check_database_file(const std::filesystem::path& file);

}  // namespace zv::db
