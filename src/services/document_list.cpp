/*
 * Picks one of two fixed queries by whether a deal id is given and returns its rows as JSON text.
 * A failure to get a connection, prepare or read goes through the same message wrapper.
 */
#include "services/document_list.h"

#include "db/row_json_text.h"
#include "util/app_error.h"

namespace zv::services {

namespace {

// The left join keeps documents without a matching deal; their deal_title is NULL.
constexpr char kListAllSql[] =
    "SELECT d.*, bk.title AS deal_title FROM documents d LEFT JOIN deals bk ON bk.id = d.deal_id "
    "ORDER BY d.id DESC";
constexpr char kListOfDealSql[] =
    "SELECT d.*, bk.title AS deal_title FROM documents d LEFT JOIN deals bk ON bk.id = d.deal_id "
    "WHERE d.deal_id = ?1 ORDER BY d.id DESC";

std::string failed(std::string_view detail) {
    return step_text(kQueryDocumentFailed, detail);
}

}  // namespace

Result<std::string> list_documents(db::Pool& pool, std::optional<std::int64_t> deal_id) {
    auto conn = pool.acquire();
    if (!conn) return fail(failed(conn.error()));
    auto stmt = (*conn)->prepare_cached(deal_id ? kListOfDealSql : kListAllSql);
    if (!stmt) return fail(failed(stmt.error()));
    // Only the query of one deal has a ?1 to bind.
    if (deal_id) stmt->bind(*deal_id);
    auto rows = db::rows_to_json_text(*stmt);
    if (!rows) return fail(failed(rows.error()));
    return std::move(*rows);
}

}  // namespace zv::services
