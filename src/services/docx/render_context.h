#pragma once
// What the layouts read from a snapshot, gathered once per rendering with its defaults.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zv::services::docx {

using Json = nlohmann::json;

struct RenderContext {
    // References into the snapshot, or to a shared empty value when a member is unusable.
    const Json& deal;
    const Json& company;
    const Json& customer;
    const Json& items;  // always an array
    std::string doc_no;
    std::string issue_date;
    std::string currency;        // "USD" when the deal names none
    std::string seller_name;     // English first
    std::string seller_address;  // English first
    std::string credit_code;
    double total = 0;
};

// The snapshot must outlive the context.
[[nodiscard]] RenderContext make_render_context(const Json& snapshot);

// A deal member as text, "" when blank.
[[nodiscard]] std::string deal_text(const RenderContext& context, std::string_view key);

struct DocTitle {
    std::optional<std::string_view> chinese;  // the English customs set has none
    std::string_view english;
};

[[nodiscard]] DocTitle doc_title(std::string_view lower_type);

}  // namespace zv::services::docx
