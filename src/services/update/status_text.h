#pragma once
// An HTTP status as people read it: "404 Not Found".

#include <string>

namespace zv::services::update {

// The code, a blank and its standard reason phrase ("<unknown status code>" for one without).
[[nodiscard]] std::string status_text(long code);

}  // namespace zv::services::update
