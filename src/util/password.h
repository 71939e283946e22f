#pragma once
// The access password is stored as an Argon2id hash string, never as the password.

#include <string>
#include <string_view>

#include "util/result.h"

namespace zv {

[[nodiscard]] Result<std::string> hash_password(std::string_view password);
[[nodiscard]] bool is_password_hash(std::string_view stored);
// A stored value not in hash form (an earlier version kept the password itself) is
// compared as plain text in constant time.
[[nodiscard]] bool verify_password(std::string_view stored, std::string_view given);

}  // namespace zv
