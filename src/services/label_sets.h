#pragma once
// The field labels and standard contract clauses of a trade document, per language code.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace zv::services {

// {clauses, labels, lang} for a lower-case language code; nullopt for a code not served.
[[nodiscard]] std::optional<nlohmann::json> label_set(std::string_view lang);

}  // namespace zv::services
