#pragma once
// The frozen form of a deal that a stored document keeps: DocumentSnapshot.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "util/result.h"

namespace zv::services {

// The tables a deal refers to by id.
enum class PartyTable { Companies, Customers };

// The row of that id as an object, {} when the id is below 1 or names no row;
// "查询失败: {}" on a database error.
[[nodiscard]] Result<nlohmann::json> load_optional_row(db::Connection& conn, PartyTable table,
                                                       std::int64_t id);

// The id a deal stores under `key` when it is an integer, else 0.
[[nodiscard]] std::int64_t linked_id(const nlohmann::json& deal, std::string_view key);

// The enabled bindings of one lower-case document type to enabled seals that have an image,
// each seal row with its binding's placement and `url`; "查询印章绑定失败: {}" on failure.
[[nodiscard]] Result<nlohmann::json> load_bound_seals(db::Connection& conn,
                                                      std::string_view doc_type);

// "/uploads/" + image_path for a non-empty text, else "".
[[nodiscard]] std::string seal_url(const nlohmann::json& image_path);

struct SnapshotParts {
    nlohmann::json company;      // {} when the deal names none
    nlohmann::json customer;     // {} when the deal names none
    nlohmann::json deal_detail;  // the deal with items, item_count and total_amount
    nlohmann::json seals;        // list from load_bound_seals
    std::string doc_no;
    std::string doc_type;  // lower-case
    std::string issue_date;
};

// The ten members; the deal's items, count and total move beside the deal object.
[[nodiscard]] nlohmann::json build_snapshot(SnapshotParts parts);

// Compact JSON with sorted keys, or the writer's error text.
[[nodiscard]] Result<std::string> write_snapshot(const nlohmann::json& snapshot);

}  // namespace zv::services
