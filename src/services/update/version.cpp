#include "services/update/version.h"

#include <array>
#include <charconv>

#include "util/text.h"

namespace zv::services::update {

namespace {
constexpr std::size_t kPieces = 3;
}  // namespace

std::uint64_t parse_version_part(std::string_view piece) {
    std::size_t digits = 0;
    while (digits < piece.size() && piece[digits] >= '0' && piece[digits] <= '9') ++digits;
    std::uint64_t value = 0;
    auto const [end, error] = std::from_chars(piece.data(), piece.data() + digits, value);
    if (error != std::errc() || end != piece.data() + digits) return 0;
    return value;
}

VersionTriple parse_version(std::string_view text) {
    auto rest = trim_unicode(text);
    while (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) rest.remove_prefix(1);

    std::array<std::uint64_t, kPieces> parts{};
    for (std::size_t i = 0; i < kPieces; ++i) {
        auto const dot = rest.find('.');
        parts[i] = parse_version_part(rest.substr(0, dot));
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return {parts[0], parts[1], parts[2]};
}

bool is_newer_than_current(std::string_view version) {
    return parse_version(version) > parse_version(kCurrentVersion);
}

}  // namespace zv::services::update
