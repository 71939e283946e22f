/*
 * Reads a deal row, then its item rows, over one connection and merges them into a single JSON
 * object. A missing deal ends the read before the items are queried, and a failed query is tagged
 * with the step it belongs to. load_deal_detail runs the same read and keeps only the message of
 * the error.
 */
#include "services/deal_detail.h"

#include "db/query.h"
#include "services/amounts.h"

namespace zv::services {

namespace {

using Json = nlohmann::json;

DealReadError deal_error(std::string message) {
    return DealReadError{DealReadStep::Deal, std::move(message)};
}
DealReadError items_error(std::string message) {
    return DealReadError{DealReadStep::Items, std::move(message)};
}

Result<std::optional<Json>, DealReadError> read_deal_row(db::Connection& conn,
                                                         std::int64_t deal_id) {
    auto row = db::query_row(conn, kDealRowSql, deal_id);
    if (!row) return fail(deal_error(std::move(row).error()));
    return std::move(row).value();
}

Result<Json, DealReadError> read_items(db::Connection& conn, std::int64_t deal_id) {
    auto items = db::query_rows(conn, kDealItemsSql, deal_id);
    if (!items) return fail(items_error(std::move(items).error()));
    return std::move(items).value();
}

// Items whose amount did not read as a number play no part in the sum.
double sum_of_amounts(const Json& items) {
    // Starting from zero, no items give 0.0; amounts of 10.5, null and 4.5 give 15.0.
    double sum = 0.0;
    for (auto const& item : items) {
        auto const it = item.find("amount");
        if (it != item.end() && it->is_number()) sum += it->get<double>();
    }
    return sum;
}

}  // namespace

Result<std::optional<Json>, DealReadError> read_deal_detail(db::Connection& conn,
                                                            std::int64_t deal_id) {
    auto deal = read_deal_row(conn, deal_id);
    if (!deal) return fail(std::move(deal).error());
    // A missing deal is a success holding nullopt, so a caller has to check the optional as well
    // as the Result.
    if (!deal->has_value()) return std::optional<Json>{};
    auto items = read_items(conn, deal_id);
    if (!items) return fail(std::move(items).error());

    Json detail = std::move(**deal);
    auto const total = rounded_total(sum_of_amounts(*items));
    detail["item_count"] = items->size();
    // rounded_total can yield no value, which is stored as null.
    detail["total_amount"] = total ? Json(*total) : Json(nullptr);
    // Moved last, because the sum and the count above still read the items.
    detail["items"] = std::move(items).value();
    return std::optional<Json>{std::move(detail)};
}

Result<std::optional<Json>> load_deal_detail(db::Connection& conn, std::int64_t deal_id) {
    auto detail = read_deal_detail(conn, deal_id);
    if (!detail) return fail(std::move(detail).error().message);
    return std::move(detail).value();
}

}  // namespace zv::services
