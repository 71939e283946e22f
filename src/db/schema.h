#pragma once
// The schema of corvath.db and the idempotent steps that bring any earlier file up to it.

#include <array>
#include <cstddef>
#include <string_view>

namespace zv::db {

// Every table and index; each statement creates only what is missing.
extern const char SCHEMA_SQL[];
// The built-in rows; each statement inserts only the rows that are missing.
extern const char BUILT_IN_ROWS[];
// Overwrites the built-in colour templates 1 to 9 by id, leaving their names.
extern const char TEMPLATE_COLOUR_MIGRATION[];
// Sequences added after the first release, for files whose schema script ran before them.
extern const char SEQUENCE_SEED[];

inline constexpr std::size_t kColumnMigrationCount = 41;
// Columns added after the first release; on a current file each one fails and is ignored.
extern const std::array<std::string_view, kColumnMigrationCount> COLUMN_MIGRATIONS;

}  // namespace zv::db
