#pragma once
// Lenient conversions of JSON members into the values that deal and item columns store.
// None of them fails: a value of the wrong form becomes 0, 0.0 or its text.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zv::services {

// The member of an object, nullptr when the value is no object or lacks the key.
[[nodiscard]] const nlohmann::json* find_member(const nlohmann::json& object, std::string_view key);

// `value` may be nullptr for a member that is absent.
[[nodiscard]] double json_to_f64(const nlohmann::json* value);
[[nodiscard]] std::int64_t json_to_i64(const nlohmann::json* value);
[[nodiscard]] std::string json_to_text(const nlohmann::json* value);

}  // namespace zv::services
