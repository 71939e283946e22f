// Generation of a deal's documents and the stored documents: list, read, delete.

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "api/route_table.h"
#include "api/state.h"
#include "db/query.h"
#include "http/body_record.h"
#include "services/document_list.h"
#include "services/generation.h"
#include "util/json.h"

namespace zv::api {

namespace {

// Every column of the table goes into the reply of get_document, so a column added to documents
// shows up there without further code.
constexpr char kReadSql[] = "SELECT * FROM documents WHERE id = ?1";
constexpr char kDeleteSql[] = "DELETE FROM documents WHERE id = ?1";

// The text of kBatchTooLarge spells out this number, so the two must be changed together.
constexpr std::size_t kMaxBatchDelete = 500;

constexpr char kDocumentMissing[] = "单据不存在";
constexpr char kDeleteFailed[] = "删除单据失败";
constexpr char kBatchEmpty[] = "未选择要删除的单据";
constexpr char kBatchTooLarge[] = "一次最多删除 500 张单据";
constexpr char kBatchFailed[] = "批量删除单据失败";
constexpr char kBatchCommitFailed[] = "提交删除失败";

// POST /api/deals/:id/generate
http::Reply generate_documents(const AppState& state, http::Context& ctx) {
    // Checks the path id and the body before calling the service, which gets the database itself
    // rather than a connection and so acquires its own.
    auto deal_id = ctx.path_i64("id");
    if (!deal_id) return std::move(deal_id).error();
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    http::BodyRecord record(*body, "GenerateBody", ctx.request().body);
    if (auto is_object = record.expect_object(); !is_object) return std::move(is_object.error());
    // "types" may be left out. The service then receives an empty list, exactly as it does for an
    // explicit [], and cannot tell the two apart.
    auto types = record.optional_string_list("types");
    if (!types) return std::move(types).error();

    auto generated = services::generate_deal_documents(*state.db, *deal_id,
                                                       types->value_or(std::vector<std::string>{}));
    if (!generated) return std::move(generated).error();
    return http::ok_envelope(*generated);
}

// GET /api/documents
http::Reply list_documents(const AppState& state, http::Context& ctx) {
    // The outer result fails only for an unusable parameter. What it holds is passed on as it is,
    // so the choice of rows lies with the service.
    auto deal_id = ctx.query_i64("deal_id");
    if (!deal_id) return std::move(deal_id).error();

    auto documents = services::list_documents(*state.db, *deal_id);
    if (!documents) return internal_error(std::move(documents).error());
    return http::ok_envelope_text(*documents);
}

// GET /api/documents/:id
http::Reply get_document(const AppState& state, http::Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQueryDocumentFailed, conn.error());
    auto row = db::query_row(**conn, kReadSql, *id);
    if (!row) return step_failed(kQueryDocumentFailed, row.error());
    // Two layers again: the test above catches a failed query, this one a query that worked but
    // found no row.
    if (!row->has_value()) return not_found(kDocumentMissing);

    Json document = std::move(**row);
    // A snapshot text that does not parse is shown as stored, without the parsed form.
    if (auto it = document.find("snapshot_json"); it != document.end() && it->is_string()) {
        // The parsed form is added beside snapshot_json, which stays in the reply. Parsing
        // finishes before the new member is inserted, so the reference into document is not used
        // after document changes.
        if (auto parsed = parse_stored_json(it->get_ref<const std::string&>()))
            document["snapshot"] = std::move(*parsed);
    }
    return http::ok_envelope(document);
}

// DELETE /api/documents/:id
http::Reply delete_document(const AppState& state, http::Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kDeleteFailed, conn.error());
    auto deleted = db::execute(**conn, kDeleteSql, *id);
    if (!deleted) return step_failed(kDeleteFailed, deleted.error());
    // The DELETE succeeds even when nothing matches, so the row count decides between 404 and
    // success. Deleting the same id twice therefore answers 404 the second time.
    if (*deleted == 0) return not_found(kDocumentMissing);

    auto answer = nlohmann::json::object();
    answer["deleted"] = true;
    answer["id"] = *id;
    return http::ok_envelope(answer);
}

// DELETE /api/documents
http::Reply delete_documents(const AppState& state, http::Context& ctx) {
    // Deletes a list of documents in one transaction. Ids without a document are no error here,
    // unlike in delete_document; they only make the deleted count smaller than the requested one.
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();
    http::BodyRecord record(*body, "DeleteManyBody", ctx.request().body);
    if (auto is_object = record.expect_object(); !is_object) return std::move(is_object.error());
    auto ids = record.required_i64_list("ids");
    if (!ids) return std::move(ids).error();
    if (ids->empty()) return bad_request(kBatchEmpty);
    // Exactly 500 ids pass and 501 are refused. Both size checks come before a connection is
    // acquired, and the limit bounds how long the transaction below can run.
    if (ids->size() > kMaxBatchDelete) return bad_request(kBatchTooLarge);

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kBeginFailed, conn.error());
    auto transaction = db::Transaction::begin(**conn);
    if (!transaction) return step_failed(kBeginFailed, transaction.error());
    auto stmt = (*conn)->prepare_cached(kDeleteSql);
    if (!stmt) return step_failed(kBatchFailed, stmt.error());

    std::int64_t deleted = 0;
    for (auto id : *ids) {
        // The statement is shared by all ids and must be reset before it takes the next binding.
        // Resetting first also covers the state in which the cache handed it over.
        stmt->reset();
        stmt->bind(id);
        if (auto done = stmt->run(); !done) return step_failed(kBatchFailed, done.error());
        // changes() speaks of the latest DELETE on this connection, so it is read before the next
        // one runs. For ids [7, 7, 9] with only 7 stored it adds 1, 0 and 0: deleted is 1,
        // requested is 3.
        deleted += (*conn)->changes();
    }
    // The loop resets only before a binding, so the last run is still open to a reset here, ahead
    // of the commit and of the statement's next use from the cache.
    stmt->reset();
    if (auto committed = transaction->commit(); !committed)
        return step_failed(kBatchCommitFailed, committed.error());

    auto answer = nlohmann::json::object();
    answer["deleted"] = deleted;
    answer["requested"] = static_cast<std::int64_t>(ids->size());
    return http::ok_envelope(answer);
}

}  // namespace

// The two DELETE routes differ by path alone: with an id one document goes, without it the ids
// come from the body.
http::RouteTable document_routes(const AppState& state) {
    return {
        {.method = "POST",
         .path = "/api/deals/:id/generate",
         .handler = with_state(state, generate_documents)},
        {.method = "GET", .path = "/api/documents", .handler = with_state(state, list_documents)},
        {.method = "DELETE",
         .path = "/api/documents",
         .handler = with_state(state, delete_documents)},
        {.method = "GET", .path = "/api/documents/:id", .handler = with_state(state, get_document)},
        {.method = "DELETE",
         .path = "/api/documents/:id",
         .handler = with_state(state, delete_document)},
    };
}

}  // namespace zv::api
