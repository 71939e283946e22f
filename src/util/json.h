#pragma once
// The JSON value every layer uses, its writer, and the reader for JSON texts kept in storage.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

using Json = nlohmann::json;

// A JSON integer that fits a signed 64-bit integer; floats (even 1.0) never count.
[[nodiscard]] std::optional<std::int64_t> exact_i64(const Json& value);

// Compact JSON with sorted keys; invalid UTF-8 is replaced rather than refused.
[[nodiscard]] std::string dump_json(const Json& value);

// Far deeper than any document or template the program writes; a deeper text would exhaust
// the stack of whatever walks it afterwards.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Whether arrays and objects in the text nest deeper than `max_depth` (strings are skipped).
[[nodiscard]] bool nests_deeper_than(std::string_view text, std::size_t max_depth);

// A stored JSON text (a snapshot, a template's configuration) as a value; nullopt when it does
// not parse or nests deeper than kMaxJsonDepth.
[[nodiscard]] std::optional<Json> parse_stored_json(std::string_view text);

}  // namespace zv
