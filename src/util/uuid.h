#pragma once
#include <string>

namespace zv {

// A random UUID of version 4, lower-case and hyphenated (36 characters).
[[nodiscard]] std::string uuid_v4();

}  // namespace zv
