#pragma once
// Version texts of the update service and their order.

#include <compare>
#include <cstdint>
#include <string_view>

namespace zv::services::update {

inline constexpr char kCurrentVersion[] = "0.1.41";

struct VersionTriple {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    friend auto operator<=>(const VersionTriple&, const VersionTriple&) = default;
};

// The leading ASCII digits of one piece; 0 without digits or beyond 64 bits.
[[nodiscard]] std::uint64_t parse_version_part(std::string_view piece);

// "v1.2.3" and friends: blanks and any leading "v"/"V" dropped, missing pieces 0, extra ignored.
[[nodiscard]] VersionTriple parse_version(std::string_view text);

// True when the version parses to a greater triple than this program's own.
[[nodiscard]] bool is_newer_than_current(std::string_view version);

}  // namespace zv::services::update
