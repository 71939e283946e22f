#include "api/deal_list.h"

#include "db/row_json_text.h"
#include "services/deal_fields.h"
#include "util/app_error.h"
#include "util/text.h"

namespace zv::api {

namespace {

constexpr char kCountSumFailed[] = "统计明细失败";

// Counts and sums come with the deals in one statement instead of one query per deal;
// each deal's items are found through the deal_id index, so a LIMIT also bounds that work.
constexpr char kListHead[] =
    "SELECT d.*, (SELECT COUNT(*) FROM deal_items WHERE deal_id = d.id) AS item_count, (SELECT "
    "CAST(COALESCE(SUM(amount), 0.0) AS REAL) FROM deal_items WHERE deal_id = d.id) AS "
    "total_amount FROM deals d WHERE 1=1";
// The same list without the item figures, read only to tell which part of a failure failed.
constexpr char kDealsOnlyHead[] = "SELECT d.id FROM deals d WHERE 1=1";
constexpr char kListOrder[] = " ORDER BY d.id DESC";

bool filters_status(const DealListFilter& filter) {
    return filter.status && !trim_unicode(*filter.status).empty();
}

std::string list_sql(std::string_view head, const DealListFilter& filter) {
    std::string sql(head);
    if (filter.pattern) sql += " AND " + like_any(services::kDealSearchColumns, "d");
    if (filters_status(filter)) sql += " AND d.status = ?";
    sql += kListOrder;
    sql += window_clause(filter.window);
    return sql;
}

void bind_filter(db::Statement& stmt, const DealListFilter& filter) {
    if (filter.pattern)
        for (std::size_t i = 0; i < services::kDealSearchColumns.size(); ++i)
            stmt.bind(*filter.pattern);
    if (filters_status(filter)) stmt.bind(*filter.status);
    bind_window(stmt, filter.window);
}

// The list failed: when the deals alone read, the failure was in the item counts and sums.
std::string_view failed_step(db::Connection& conn, const DealListFilter& filter) {
    auto stmt = conn.prepare(list_sql(kDealsOnlyHead, filter));
    if (!stmt) return kQueryFailed;
    bind_filter(*stmt, filter);
    while (true) {
        auto row = stmt->step();
        if (!row) return kQueryFailed;
        if (!*row) return kCountSumFailed;
    }
}

}  // namespace

std::string deal_list_sql(const DealListFilter& filter) {
    return list_sql(kListHead, filter);
}

http::Reply list_deals_reply(db::Connection& conn, const DealListFilter& filter) {
    auto stmt = conn.prepare_cached(deal_list_sql(filter));
    if (!stmt) return step_failed(failed_step(conn, filter), stmt.error());
    bind_filter(*stmt, filter);
    auto rows = db::rows_to_json_text(*stmt, {{"item_count", db::RowJsonWriter::Kind::Integer},
                                              {"total_amount", db::RowJsonWriter::Kind::Real}});
    if (!rows) return step_failed(failed_step(conn, filter), rows.error());
    return http::ok_envelope_text(*rows);
}

}  // namespace zv::api
