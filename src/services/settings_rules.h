#pragma once
// What may be saved into the settings table and in what form.

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace zv::services {

inline constexpr char kAccessPasswordKey[] = "access_password";
inline constexpr char kAutoStartKey[] = "auto_start";
inline constexpr char kMaskedPassword[] = "******";

// The refusal (a 400 message) of a key outside the writable ones or of a value its key does
// not take; none when the pair may be saved.
[[nodiscard]] std::optional<std::string> refuse_setting(std::string_view key,
                                                        std::string_view value);

// The text stored for a value: the value itself, except that a non-empty access password is
// stored as its salted hash (a new salt each time).
[[nodiscard]] Result<std::string> stored_setting_text(std::string_view key, std::string_view value);

// The text the settings list shows: a set access password is masked.
[[nodiscard]] std::string listed_setting_text(std::string_view key, std::string value);

}  // namespace zv::services
