#pragma once
// Document numbering: one counter per sequence type, restarted every UTC year, read from
// the database clock so that every connection agrees on the year.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"
#include "db/sqlite.h"
#include "util/result.h"

namespace zv::services {

// The nine sequence types in list order.
inline constexpr std::array<std::string_view, 9> kSequenceTypes{"QT", "PI",   "CI",  "SC",  "PL",
                                                                "CS", "CINV", "CPL", "DECL"};

inline constexpr std::int64_t kMinStartValue = 0;
inline constexpr std::int64_t kMaxStartValue = 999999;

// The sequence type of a document type key (ASCII case ignored, no trimming).
[[nodiscard]] std::optional<std::string_view> sequence_type_of(std::string_view doc_type);

// True for an exact member of kSequenceTypes.
[[nodiscard]] bool is_sequence_type(std::string_view type);

// "QT-2026-000001": the counter is padded to six digits and never cut.
[[nodiscard]] std::string format_doc_no(std::string_view prefix, std::string_view year,
                                        std::int64_t counter);

// The database's current UTC year as four digits; "读取年份失败: {}" on failure.
[[nodiscard]] Result<std::string> read_year_text(db::Connection& conn);

// Takes the next number of one sequence for `year` on the caller's open transaction, so
// that a rollback gives the number back. Errors are message texts answered with 400.
[[nodiscard]] Result<std::string> allocate_doc_no(db::Connection& in_transaction,
                                                  std::string_view sequence_type,
                                                  std::string_view year);

// Every sequence with the number its next allocation would give (SequenceInfo objects).
[[nodiscard]] Result<nlohmann::json> list_sequences(db::Pool& pool);

// The next number of one (upper-case) sequence without taking it.
[[nodiscard]] Result<std::string> preview_doc_no(db::Pool& pool, std::string_view sequence_type);

// Sets the start value (and the counter) of one sequence, or of all when no type is given,
// for the current year. Unknown type, range and database errors are message texts.
[[nodiscard]] Result<void> set_start_value(db::Pool& pool,
                                           std::optional<std::string_view> sequence_type,
                                           std::int64_t start_value);

}  // namespace zv::services
