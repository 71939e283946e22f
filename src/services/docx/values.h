#pragma once
// How snapshot values become text on paper. Every function accepts any JSON value: members
// that are missing or of an unexpected type give empty texts or 0, never an error.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zv::services::docx {

using Json = nlohmann::json;

// The member `key` of `object` (nothing when `object` is no object or lacks it).
[[nodiscard]] const Json* member(const Json& object, std::string_view key);

// A value as text: null "", booleans "是"/"否", numbers in plain decimal, strings as they are,
// arrays and objects as compact JSON.
[[nodiscard]] std::string value_display_text(const Json& value);
[[nodiscard]] std::string display_text(const Json& object, std::string_view key);

// The display text when it is not blank (kept untrimmed), else `fallback`.
[[nodiscard]] std::string field_text_or(const Json& object, std::string_view key,
                                        std::string_view fallback);
// The display text of the first key whose text is not blank, else "".
[[nodiscard]] std::string first_non_empty(const Json& object, std::string_view first_key,
                                          std::string_view second_key);
[[nodiscard]] std::string item_hs_code(const Json& item);

[[nodiscard]] bool is_blank(std::string_view text);

// A number, or a string holding exactly a decimal number; anything else is 0.
[[nodiscard]] double json_number(const Json& value);
// No decimals for (near) whole numbers, else two.
[[nodiscard]] std::string number_text(double value);
[[nodiscard]] std::string value_number_text(const Json& value);
// json_number and value_number_text of the member `key` (0 when it is missing).
[[nodiscard]] double member_number(const Json& object, std::string_view key);
[[nodiscard]] std::string member_number_text(const Json& object, std::string_view key);
// Two decimals with thousands separators: 1,234,567.89.
[[nodiscard]] std::string money_text(double value);

[[nodiscard]] double sum_items_field(const Json& items, std::string_view key);

}  // namespace zv::services::docx
