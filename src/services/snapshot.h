#pragma once
// The frozen form of a deal that a stored document keeps: DocumentSnapshot, written as compact
// JSON text with its keys in ascending byte order. The deal's rows are read and written once
// per request; each document adds its number, type, date and seals.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "util/result.h"

namespace zv::services {

// What every document of one generation shares, each part already JSON text.
struct DealTexts {
    std::string company;   // the deal's company row, {} when it names none
    std::string customer;  // the deal's customer row, {} when it names none
    std::string deal;      // the deals row
    std::string items;     // its items in order, as an array
    std::size_t item_count = 0;
    std::string total_amount;  // the rounded sum of the items' amounts, or null
};

enum class DealTextsStep { Deal, Items, Party };
struct DealTextsError {
    DealTextsStep step = DealTextsStep::Deal;
    std::string message;  // SQLite's text; for Party the whole "查询失败: {}"
};

// nullopt when the deal does not exist.
[[nodiscard]] Result<std::optional<DealTexts>, DealTextsError> read_deal_texts(
    db::Connection& conn, std::int64_t deal_id);

// The enabled bindings of one lower-case document type to enabled seals that have an image,
// each seal row with its binding's placement and `url`; "查询印章绑定失败: {}" on failure.
[[nodiscard]] Result<nlohmann::json> load_bound_seals(db::Connection& conn,
                                                      std::string_view doc_type);

// "/uploads/" + image_path for a non-empty text, else "".
[[nodiscard]] std::string seal_url(const nlohmann::json& image_path);

struct DocumentHead {
    std::string_view doc_no;
    std::string_view doc_type;  // lower-case
    std::string_view issue_date;
};

// The ten members: company, customer, deal, doc_no, doc_type, issue_date, item_count, items,
// seals (a JSON array text), total_amount.
[[nodiscard]] std::string snapshot_text(const DealTexts& deal, const DocumentHead& head,
                                        std::string_view seals_json);

}  // namespace zv::services
