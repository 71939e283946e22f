#include "api/deal_list.h"

#include "db/row_json_text.h"
#include "services/deal_fields.h"
#include "util/app_error.h"
#include "util/text.h"

namespace zv::api {

namespace {

// Names of the steps that a 500 answer reports.

// Counts and sums come with the deals in one statement instead of one query per deal;
// each deal's items are found through the deal_id index, so a LIMIT also bounds that work.
constexpr char kListHead[] =
    "SELECT d.*, (SELECT COUNT(*) FROM deal_items WHERE deal_id = d.id) AS item_count, (SELECT "
    "CAST(COALESCE(SUM(amount), 0.0) AS REAL) FROM deal_items WHERE deal_id = d.id) AS "
    "total_amount FROM deals d WHERE 1=1";
constexpr char kListOrder[] = " ORDER BY d.id DESC";

bool filters_status(const DealListFilter& filter) {
    return filter.status && !trim_unicode(*filter.status).empty();
}

}  // namespace

std::string deal_list_sql(const DealListFilter& filter) {
    std::string sql = kListHead;
    if (filter.pattern) sql += " AND " + like_any(services::kDealSearchColumns, "d");
    if (filters_status(filter)) sql += " AND d.status = ?";
    sql += kListOrder;
    sql += window_clause(filter.window);
    return sql;
}

http::Reply list_deals_reply(db::Connection& conn, const DealListFilter& filter) {
    auto stmt = conn.prepare_cached(deal_list_sql(filter));
    if (!stmt) return step_failed(kQueryFailed, stmt.error());
    if (filter.pattern)
        for (std::size_t i = 0; i < services::kDealSearchColumns.size(); ++i)
            stmt->bind(*filter.pattern);
    if (filters_status(filter)) stmt->bind(*filter.status);
    bind_window(*stmt, filter.window);

    auto rows = db::rows_to_json_text(*stmt, {{"item_count", db::RowJsonWriter::Kind::Integer},
                                              {"total_amount", db::RowJsonWriter::Kind::Real}});
    if (!rows) return step_failed(kQueryFailed, rows.error());
    return http::ok_envelope_text(*rows);
}

}  // namespace zv::api
