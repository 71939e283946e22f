/*
 * Decides whether a key and value pair may be saved, turns an accepted value into its stored text
 * and turns a stored text into its listed form. The functions share no state, and
 * stored_setting_text does not check the key itself, so the refusal has to be asked for first.
 */
#include "services/settings_rules.h"

#include <fmt/format.h>

#include <array>

#include "util/password.h"

namespace zv::services {

namespace {

constexpr std::array<std::string_view, 7> kWritableKeys{
    "bind_addr",   "lan_enabled", kAccessPasswordKey, "auto_open_browser",
    kAutoStartKey, "language",    "update_url",
};
constexpr std::array<std::string_view, 2> kBindAddresses{"0.0.0.0", "127.0.0.1"};

constexpr char kUnknownKey[] = "未知的设置项: {}";
constexpr char kBadBindAddress[] = "bind_addr 只能是 0.0.0.0 或 127.0.0.1";

template <std::size_t N>
[[nodiscard]] bool one_of(const std::array<std::string_view, N>& list, std::string_view text) {
    for (auto const item : list)
        if (item == text) return true;
    return false;
}

}  // namespace

std::optional<std::string> refuse_setting(std::string_view key, std::string_view value) {
    if (!one_of(kWritableKeys, key)) return fmt::format(kUnknownKey, key);
    if (key == "bind_addr" && !one_of(kBindAddresses, value)) return kBadBindAddress;
    return std::nullopt;
}

Result<std::string> stored_setting_text(std::string_view key, std::string_view value) {
    // An empty password is kept as it is, not hashed, and listed_setting_text likewise leaves it
    // unmasked.
    if (key != kAccessPasswordKey || value.empty()) return std::string(value);
    return hash_password(value);
}

std::string listed_setting_text(std::string_view key, std::string value) {
    if (key == kAccessPasswordKey && !value.empty()) return kMaskedPassword;
    return value;
}

}  // namespace zv::services
