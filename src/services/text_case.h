#pragma once
// Unicode case of user text, for matching that ignores it.

#include <string>
#include <string_view>

namespace zv::services {

// Full Unicode lower-casing of UTF-8 text (invalid bytes are replaced); the text with only its
// invalid bytes replaced when the case tables cannot be had.
[[nodiscard]] std::string unicode_lower(std::string_view text);

}  // namespace zv::services
