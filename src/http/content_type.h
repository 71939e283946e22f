#pragma once
// The content type of a served file, from the extension of its name.

#include <string_view>

namespace zv::http {

// By the text after the last "." (ASCII letters compared without case); unknown kinds are
// "application/octet-stream".
[[nodiscard]] std::string_view content_type_for(std::string_view name);

}  // namespace zv::http
