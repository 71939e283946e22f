// Companies, customers and products: one table-driven set of handlers over a descriptor per
// table, and the default company.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "api/list_query.h"
#include "api/route_table.h"
#include "api/state.h"
#include "db/query.h"
#include "db/repository.h"
#include "db/row_json_text.h"
#include "db/sql_build.h"
#include "http/body_record.h"
#include "util/app_error.h"

namespace zv::api {

namespace {

// Names of the steps that a 500 answer reports.
constexpr char kClearDefaultFailed[] = "清除默认失败";
constexpr char kDefaultQueryFailed[] = "查询默认失败";
constexpr char kDeleteFailed[] = "删除失败";
constexpr char kSetDefaultFailed[] = "设置默认失败";

using db::ColumnKind;
using http::Context;
using http::Reply;

// A table served by the generic handlers. The names are written into the SQL text, so they
// come only from the three constants below, never from a request.
struct CrudResource {
    std::string_view table;
    // Create and update hand this list to collect_fields and execute_fields, so it has to follow
    // the schema of the table.
    std::span<const db::Column> columns;  // schema order, without id and the timestamps
    // like_any writes one placeholder per entry and list_records binds the pattern once per entry,
    // so both must walk this same list.
    std::span<const std::string_view> search;
};

constexpr std::array<db::Column, 14> kCompanyColumns{{
    {"name", ColumnKind::Text},
    {"name_en", ColumnKind::Text},
    {"address", ColumnKind::Text},
    {"address_en", ColumnKind::Text},
    {"credit_code", ColumnKind::Text},
    {"tel", ColumnKind::Text},
    {"email", ColumnKind::Text},
    {"website", ColumnKind::Text},
    {"logo_path", ColumnKind::Text},
    {"bank_name", ColumnKind::Text},
    {"bank_account", ColumnKind::Text},
    {"swift", ColumnKind::Text},
    {"stamp_path", ColumnKind::Text},
    {"is_default", ColumnKind::Bool},
}};
constexpr std::array<std::string_view, 6> kCompanySearch{"name",       "name_en",     "address",
                                                         "address_en", "credit_code", "email"};

constexpr std::array<db::Column, 7> kCustomerColumns{{
    {"name", ColumnKind::Text},
    {"address", ColumnKind::Text},
    {"contact", ColumnKind::Text},
    {"tel", ColumnKind::Text},
    {"email", ColumnKind::Text},
    {"country", ColumnKind::Text},
    {"note", ColumnKind::Text},
}};
constexpr std::array<std::string_view, 4> kCustomerSearch{"name", "contact", "country", "email"};

constexpr std::array<db::Column, 12> kProductColumns{{
    {"name", ColumnKind::Text},
    {"spec_model", ColumnKind::Text},
    {"hs_code", ColumnKind::Text},
    {"unit", ColumnKind::Text},
    {"unit_price", ColumnKind::Real},
    {"currency", ColumnKind::Text},
    {"photo_path", ColumnKind::Text},
    {"gross_weight", ColumnKind::Real},
    {"net_weight", ColumnKind::Real},
    {"volume", ColumnKind::Real},
    {"packing", ColumnKind::Text},
    {"category_id", ColumnKind::Integer},
}};
constexpr std::array<std::string_view, 3> kProductSearch{"name", "spec_model", "hs_code"};

constexpr CrudResource kCompanies{"companies", kCompanyColumns, kCompanySearch};
constexpr CrudResource kCustomers{"customers", kCustomerColumns, kCustomerSearch};
constexpr CrudResource kProducts{"products", kProductColumns, kProductSearch};
// The route handlers keep references to these descriptors, which works because they are constants
// that live as long as the program.
constexpr std::array<const CrudResource*, 3> kResources{&kCompanies, &kCustomers, &kProducts};

constexpr char kNoFieldsToWrite[] = "没有可写入的字段";
constexpr char kNoFieldsToUpdate[] = "没有可更新的字段";
constexpr char kRecordMissing[] = "记录不存在";
constexpr char kCompanyMissing[] = "抬头不存在";
constexpr char kCompanyExistsSql[] = "SELECT id FROM companies WHERE id = ?";
// The condition leaves rows that are already 0 untouched, so only companies that carry a mark are
// written.
constexpr char kClearDefaultSql[] = "UPDATE companies SET is_default = 0 WHERE is_default <> 0";
// Gives no row when no company is marked; set_default_company then answers with a null default_id.
constexpr char kDefaultIdSql[] = "SELECT id FROM companies WHERE is_default = 1 LIMIT 1";

// The row as the envelope, 404 "记录不存在" or 500 "查询失败: {}".
Reply record_reply(db::Connection& conn, std::string_view table, std::int64_t id) {
    // The result has two layers: the outer one tells whether the query failed, the inner one
    // whether a row was found. They lead to different answers, 500 and 404.
    auto row = db::find_by_id(conn, table, id);
    if (!row) return step_failed(kQueryFailed, row.error());
    if (!row->has_value()) return not_found(kRecordMissing);
    return http::ok_envelope(**row);
}

Reply list_records(const AppState& state, Context& ctx, const CrudResource& res) {
    auto search = ctx.query_text("search");
    if (!search) return std::move(search).error();
    auto window = extract_window(ctx);
    if (!window) return std::move(window).error();

    // A blank search gives no pattern, so the WHERE part is left out and the whole table is listed
    // instead of being matched against "%%", which would skip rows whose searched columns are all
    // NULL.
    auto const pattern = like_pattern(*search);
    // For customers with search "ab" and limit 20 the text ends up as "SELECT * FROM customers
    // WHERE (name LIKE ? OR contact LIKE ? OR country LIKE ? OR email LIKE ?) ORDER BY id DESC
    // LIMIT ?", with "%ab%" bound four times and then 20.
    std::string sql = "SELECT * FROM ";
    sql += res.table;
    if (pattern) sql += " WHERE " + like_any(res.search);
    sql += " ORDER BY id DESC";
    sql += window_clause(*window);

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQueryFailed, conn.error());
    // Request values are bound and not written into the text, so a table has at most six different
    // texts: with or without a search, times no window, a limit, or a limit with an offset. That
    // keeps the statements worth caching.
    auto stmt = (**conn).prepare_cached(sql);
    if (!stmt) return step_failed(kQueryFailed, stmt.error());
    // The order of binding follows the order of the placeholders: the patterns of the WHERE part
    // first, the window last.
    if (pattern)
        for (std::size_t i = 0; i < res.search.size(); ++i) stmt->bind(*pattern);
    bind_window(*stmt, *window);
    auto rows = db::rows_to_json_text(*stmt);
    if (!rows) return step_failed(kQueryFailed, rows.error());
    return http::ok_envelope_text(*rows);
}

Reply get_record(const AppState& state, Context& ctx, const CrudResource& res) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();
    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQueryFailed, conn.error());
    return record_reply(**conn, res.table, *id);
}

Reply create_record(const AppState& state, Context& ctx, const CrudResource& res) {
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    auto const fields = db::collect_fields(*body, res.columns, true);
    // Refused before a connection is taken: with no fields there would be no column to name in the
    // INSERT.
    if (fields.empty()) return bad_request(kNoFieldsToWrite);

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kInsertFailed, conn.error());
    // The statement text and the bound values are both built from the same fields, which keeps the
    // placeholders and the values in step.
    auto inserted =
        db::execute_fields(**conn, db::insert_sql(res.table, fields), res.columns, fields);
    if (!inserted) return step_failed(kInsertFailed, inserted.error());
    // The last row id belongs to the connection, so it must be read on the one that did the insert
    // and before any other insert on it. Reading the row back lets the answer show what was
    // stored, including values the database filled in.
    return record_reply(**conn, res.table, (**conn).last_insert_rowid());
}

Reply update_record(const AppState& state, Context& ctx, const CrudResource& res) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    auto const fields = db::collect_fields(*body, res.columns, false);
    if (fields.empty()) return bad_request(kNoFieldsToUpdate);

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kUpdateFailed, conn.error());
    // The id is passed after the fields, as the value for the WHERE condition at the end of the
    // statement.
    auto changed =
        db::execute_fields(**conn, db::update_sql(res.table, fields), res.columns, fields, *id);
    if (!changed) return step_failed(kUpdateFailed, changed.error());
    // SQLite counts the rows that the WHERE condition matched, even when the new values equal the
    // old ones, so zero means that there is no record with this id.
    if (*changed == 0) return not_found(kRecordMissing);
    return record_reply(**conn, res.table, *id);
}

Reply delete_record(const AppState& state, Context& ctx, const CrudResource& res) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kDeleteFailed, conn.error());
    // A table name cannot be bound as a parameter, so it is joined in from the descriptor; the id
    // is bound.
    auto deleted =
        db::execute(**conn, "DELETE FROM " + std::string(res.table) + " WHERE id = ?", *id);
    if (!deleted) return step_failed(kDeleteFailed, deleted.error());
    // Deleting the same id a second time ends here with a 404.
    if (*deleted == 0) return not_found(kRecordMissing);
    return http::ok_envelope(Json{{"deleted", true}, {"id", *id}});
}

// Marks (or unmarks) one company in a transaction; with true it becomes the only mark.
Reply set_default_company(const AppState& state, Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    // The path and the body are fully checked before a connection is taken, so a malformed request
    // never opens a transaction.
    http::BodyRecord const record(*body, "SetDefaultBody", ctx.request().body);
    if (auto is_object = record.expect_object(); !is_object) return std::move(is_object).error();
    auto value = record.required_bool("value");
    if (!value) return std::move(value).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kBeginFailed, conn.error());
    db::Connection& c = **conn;
    {
        auto txn = db::Transaction::begin(c);
        if (!txn) return step_failed(kBeginFailed, txn.error());
        // Checked before the marks are cleared. An UPDATE for an unknown id changes no row and
        // reports no error, so without this check such a request would remove the existing default
        // and set none. The early return leaves the block before the commit.
        auto found = db::exists(c, kCompanyExistsSql, *id);
        if (!found) return step_failed(kQueryFailed, found.error());
        if (!*found) return not_found(kCompanyMissing);
        // Clearing has to come before marking, or it would wipe the new mark too. With false this
        // step is skipped, and a mark on another company stays as it is.
        if (*value) {
            auto cleared = db::execute(c, kClearDefaultSql);
            if (!cleared) return step_failed(kClearDefaultFailed, cleared.error());
        }
        std::string const mark = std::string("UPDATE companies SET is_default = ?, updated_at = ") +
                                 db::kNowSql + " WHERE id = ?";
        auto marked = db::execute(c, mark, std::int64_t{*value ? 1 : 0}, *id);
        if (!marked) return step_failed(kSetDefaultFailed, marked.error());
        if (auto done = txn->commit(); !done) return step_failed(kCommitFailed, done.error());
    }

    // Read after the commit, because the default need not be the company in the path. Marking 3
    // gives 3; unmarking 3 while 5 is marked gives 5; unmarking the only default gives null.
    auto default_id = db::query_value<std::int64_t>(c, kDefaultIdSql);
    if (!default_id) return step_failed(kDefaultQueryFailed, default_id.error());
    auto company = db::find_by_id(c, kCompanies.table, *id);
    if (!company) return step_failed(kQueryFailed, company.error());
    if (!company->has_value()) return not_found(kRecordMissing);  // deleted right after the commit
    Json answer = std::move(**company);
    // The key is present in either case, with an explicit null when no company is marked.
    answer["default_id"] = *default_id ? Json(**default_id) : Json(nullptr);
    return http::ok_envelope(answer);
}

// Adds five routes per table. For customers these are GET and POST on "/api/customers", and GET,
// PUT and DELETE on "/api/customers/:id".
void add_resource_routes(http::RouteTable& routes, const AppState& state, const CrudResource& res) {
    std::string const collection = "/api/" + std::string(res.table);
    std::string const item = collection + "/:id";
    using ResourceHandler = Reply (*)(const AppState&, Context&, const CrudResource&);
    // Adapts a three-argument handler to the two arguments that with_state supplies. The handler
    // pointer is copied because it is a parameter of this lambda; the descriptor is held by
    // reference and must therefore outlive the routes.
    auto with = [&](ResourceHandler handler) {
        return with_state(state, [&res, handler](const AppState& s, Context& ctx) {
            return handler(s, ctx, res);
        });
    };
    // Only the two GET routes are short reads, which build_server_options runs on the I/O thread's
    // own connection. Routes that write should not carry this flag.
    routes.push_back(
        {.method = "GET", .path = collection, .handler = with(list_records), .short_read = true});
    routes.push_back({.method = "POST", .path = collection, .handler = with(create_record)});
    routes.push_back(
        {.method = "GET", .path = item, .handler = with(get_record), .short_read = true});
    routes.push_back({.method = "PUT", .path = item, .handler = with(update_record)});
    routes.push_back({.method = "DELETE", .path = item, .handler = with(delete_record)});
}

}  // namespace

http::RouteTable record_routes(const AppState& state) {
    http::RouteTable routes;
    for (const CrudResource* res : kResources) add_resource_routes(routes, state, *res);
    // Stands outside the generic set because only the companies table has an is_default column.
    routes.push_back({.method = "POST",
                      .path = "/api/companies/:id/set-default",
                      .handler = with_state(state, set_default_company)});
    return routes;
}

}  // namespace zv::api
