// Deals: the list with item counts and totals, create, read, update and delete.

#include <string>
#include <vector>

#include "api/deal_items.h"
#include "api/deal_list.h"
#include "api/deal_reply.h"
#include "api/list_query.h"
#include "api/route_table.h"
#include "api/state.h"
#include "db/query.h"
#include "db/sql_build.h"
#include "services/deal_fields.h"
#include "util/app_error.h"

namespace zv::api {

namespace {

// Names of the steps that a 500 answer reports.
constexpr char kDeleteDealFailed[] = "删除业务单失败";
constexpr char kDeleteItemsFailed[] = "删除明细失败";

using http::Context;
using http::Reply;

constexpr char kBodyNotObject[] = "请求体必须是对象";
constexpr char kNoFieldsToWrite[] = "没有可写入的字段";
constexpr char kNoFieldsToUpdate[] = "没有可更新的字段";
constexpr char kDeleteItemsSql[] = "DELETE FROM deal_items WHERE deal_id = ?1";
constexpr char kDeleteDealSql[] = "DELETE FROM deals WHERE id = ?1";
constexpr char kDeals[] = "deals";

// The non-null members that name deal columns, in column order.
db::Fields deal_fields(const Json& body) {
    // Members that name no deal column are left out, so a body holding only unknown names gives an
    // empty list. Both callers refuse that before building SQL, which would otherwise have no
    // column to write.
    return db::collect_fields(body, services::kDealColumns, false);
}

// Reads the search, status and window parameters before acquiring a connection, so a malformed one
// is answered without touching the database. The filter then decides which conditions the list
// statement gets.
Reply list_deals(const AppState& state, Context& ctx) {
    DealListFilter filter;
    auto search = ctx.query_text("search");
    if (!search) return std::move(search).error();
    auto status = ctx.query_text("status");
    if (!status) return std::move(status).error();
    auto window = extract_window(ctx);
    if (!window) return std::move(window).error();
    filter.pattern = like_pattern(*search);
    filter.status = std::move(*status);
    filter.window = *window;

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQueryFailed, conn.error());
    return list_deals_reply(**conn, filter);
}

Reply get_deal(const AppState& state, Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();
    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQueryFailed, conn.error());
    return deal_detail_reply(**conn, *id);
}

// Inserts the deal and answers with the row as stored. The body's shape is checked only after the
// transaction has begun, so a failed begin is reported ahead of a body that is no object;
// update_deal checks in the opposite order.
Reply create_deal(const AppState& state, Context& ctx) {
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kBeginFailed, conn.error());
    db::Connection& c = **conn;
    std::int64_t new_id = 0;
    {
        // The block ends the transaction's scope before the detail is read. The 400 returns inside
        // it leave before anything was written.
        auto txn = db::Transaction::begin(c);
        if (!txn) return step_failed(kBeginFailed, txn.error());
        if (!body->is_object()) return bad_request(kBodyNotObject);
        auto const fields = deal_fields(*body);
        if (fields.empty()) return bad_request(kNoFieldsToWrite);

        // The SQL text and the bound values come from the same fields list, which keeps
        // placeholders and values in step.
        auto inserted =
            db::execute_fields(c, db::insert_sql(kDeals, fields), services::kDealColumns, fields);
        if (!inserted) return step_failed(kInsertFailed, inserted.error());
        // SQLite keeps this id per connection, so inserts on other connections cannot change it.
        // It must be read before c runs another insert.
        new_id = c.last_insert_rowid();
        if (auto done = txn->commit(); !done) return step_failed(kCommitFailed, done.error());
    }
    // The deal is already committed here. If this read fails the client sees a 500, and sending
    // the request again would add a second deal.
    return deal_detail_reply(c, new_id);
}

// A partial update: columns that are absent or null in the body keep their stored value, so this
// route cannot set a column to null.
Reply update_deal(const AppState& state, Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    if (!body->is_object()) return bad_request(kBodyNotObject);
    auto const fields = deal_fields(*body);
    if (fields.empty()) return bad_request(kNoFieldsToUpdate);

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kUpdateFailed, conn.error());
    db::Connection& c = **conn;
    // A single UPDATE is atomic by itself, so no explicit transaction is opened. The id goes in
    // after the field values.
    auto changed =
        db::execute_fields(c, db::update_sql(kDeals, fields), services::kDealColumns, fields, *id);
    if (!changed) return step_failed(kUpdateFailed, changed.error());
    // SQLite counts a matched row even when the new values equal the old ones, so 0 means that no
    // deal has this id.
    if (*changed == 0) return not_found(kDealMissing);
    return deal_detail_reply(c, *id);
}

// The deal and its items go together or not at all.
Reply delete_deal(const AppState& state, Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kBeginFailed, conn.error());
    db::Connection& c = **conn;
    auto txn = db::Transaction::begin(c);
    if (!txn) return step_failed(kBeginFailed, txn.error());

    if (auto items = db::execute(c, kDeleteItemsSql, *id); !items)
        return step_failed(kDeleteItemsFailed, items.error());
    auto deleted = db::execute(c, kDeleteDealSql, *id);
    if (!deleted) return step_failed(kDeleteDealFailed, deleted.error());
    // The item delete above also succeeds when it finds no rows, so only this count tells whether
    // the deal existed. Returning here skips the commit.
    if (*deleted == 0) return not_found(kDealMissing);

    if (auto done = txn->commit(); !done) return step_failed(kCommitFailed, done.error());
    return http::ok_envelope(Json{{"deleted", true}, {"id", *id}});
}

}  // namespace

// The name after the colon in a path is the one the handlers pass to path_i64, so both have to
// change together.
http::RouteTable deal_routes(const AppState& state) {
    return {
        {.method = "GET", .path = "/api/deals", .handler = with_state(state, list_deals)},
        {.method = "POST", .path = "/api/deals", .handler = with_state(state, create_deal)},
        {.method = "GET", .path = "/api/deals/:id", .handler = with_state(state, get_deal)},
        {.method = "PUT", .path = "/api/deals/:id", .handler = with_state(state, update_deal)},
        {.method = "DELETE", .path = "/api/deals/:id", .handler = with_state(state, delete_deal)},
        {.method = "PUT",
         .path = "/api/deals/:id/items",
         .handler = with_state(state, replace_deal_items)},
    };
}

}  // namespace zv::api
