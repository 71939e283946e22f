#pragma once
// One deal as JSON: every deals column, its items in order, item_count and total_amount.
// Shared by the deal routes and document generation.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "db/sqlite.h"

namespace zv::services {

// The two reads of a deal: its row, and its items in their order.
inline constexpr char kDealRowSql[] = "SELECT * FROM deals WHERE id = ?1";
inline constexpr char kDealItemsSql[] =
    "SELECT * FROM deal_items WHERE deal_id = ?1 ORDER BY sort_order, id";

// nullopt when the deal does not exist; the error is SQLite's text.
[[nodiscard]] Result<std::optional<nlohmann::json>> load_deal_detail(db::Connection& conn,
                                                                     std::int64_t deal_id);

// The same read, telling which of its two queries failed so that a caller can name it.
enum class DealReadStep { Deal, Items };
struct DealReadError {
    DealReadStep step = DealReadStep::Deal;
    std::string message;  // SQLite's text
};
[[nodiscard]] Result<std::optional<nlohmann::json>, DealReadError> read_deal_detail(
    db::Connection& conn, std::int64_t deal_id);

}  // namespace zv::services
