#pragma once
// Text content for WordprocessingML runs: markup characters escaped, and every character
// that XML 1.0 cannot hold left out, so no stored value can break the document.

#include <string>
#include <string_view>

namespace zv::services::docx {

// Appends `text` escaped for element content. Line feeds must be split off by the caller;
// here they are dropped like the other control characters (a tab is kept as "&#9;").
void append_escaped_text(std::string& out, std::string_view text);

[[nodiscard]] std::string escaped_text(std::string_view text);

}  // namespace zv::services::docx
