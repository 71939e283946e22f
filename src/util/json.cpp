/*
 * Converts between JSON text and values without throwing on malformed input. Stored text is first
 * scanned for its nesting depth and only then parsed, so an overly deep text is refused before a
 * value is built from it.
 */
#include "util/json.h"

#include <limits>

namespace zv {

std::optional<std::int64_t> exact_i64(const Json& value) {
    if (value.is_number_unsigned()) {
        auto const v = value.get<std::uint64_t>();
        // 9223372036854775807 passes; 9223372036854775808 is refused, where the cast would turn it
        // negative.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    // Unsigned values were handled above, so this takes the remaining, signed ones, which always
    // fit.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::string dump_json(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool nests_deeper_than(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char const c : text) {
        if (in_string) {
            // The character after a backslash is skipped whatever it is, so the quote in \" does
            // not end the string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                // With a limit of 1, "[[1]]" is refused at its second bracket, where the depth
                // becomes 2.
                if (++depth > max_depth) return true;
                break;
            case ']':
            case '}':
                // A stray closing bracket must not wrap the unsigned depth. Bracket kinds are not
                // matched here; the parser rejects such text.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

std::optional<Json> parse_stored_json(std::string_view text) {
    if (nests_deeper_than(text, kMaxJsonDepth)) return std::nullopt;
    // The last argument turns exceptions off; a syntax error gives a discarded value instead.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

}  // namespace zv
