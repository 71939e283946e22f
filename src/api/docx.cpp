// GET /api/documents/:id/docx: a stored document downloaded as a Word file.

#include "api/route_table.h"
#include "db/query.h"
#include "db/repository.h"
#include "services/docx/export.h"

namespace zv::api {

namespace {

constexpr char kDocumentSql[] = "SELECT doc_no, snapshot_json FROM documents WHERE id = ?1";
constexpr char kInvalidHeaderValue[] = "failed to parse header value";
constexpr char kDocumentMissing[] = "单据不存在";

// A quoted header parameter carries printable ASCII only; control characters never reach
// here, other bytes (a hand-edited number in another script) cannot be sent.
bool is_header_safe(std::string_view text) {
    for (char const c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

struct StoredDocument {
    Json doc_no;
    Json snapshot;  // parsed straight from the stored bytes, {} when they hold no JSON
};

// The stored number and snapshot of one document, or the error answer.
Result<StoredDocument, AppError> load_document(const AppState& state, std::int64_t id) {
    auto conn = state.db->acquire();
    if (!conn) return fail(step_failed(kQueryDocumentFailed, conn.error()));
    auto row = db::first_row(**conn, kDocumentSql, id);
    if (!row) return fail(step_failed(kQueryDocumentFailed, row.error()));
    if (!row->has_value()) return fail(not_found(kDocumentMissing));
    db::Statement const& stmt = **row;
    // A NULL reads as no text and a BLOB that is no UTF-8 does not parse: both render blank.
    Json snapshot =
        stmt.is_null(1) ? Json::object() : services::docx::snapshot_from_text(stmt.column_view(1));
    return StoredDocument{db::column_to_json(stmt, 0), std::move(snapshot)};
}

http::Reply export_docx(const AppState& state, http::Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();

    auto row = load_document(state, *id);
    if (!row) return std::move(row).error();

    auto file = services::docx::export_document(row->doc_no, row->snapshot);
    if (!file) return internal_error(std::move(file).error());
    if (!is_header_safe(file->file_name)) return http::plain_text(500, kInvalidHeaderValue);

    http::Response response;
    response.header("Content-Type", std::string(services::docx::kDocxContentType));
    response.header("Content-Disposition", "attachment; filename=\"" + file->file_name + "\"");
    response.body = std::move(file->bytes);
    return response;
}

}  // namespace

http::RouteTable docx_routes(const AppState& state) {
    return {
        {.method = "GET",
         .path = "/api/documents/:id/docx",
         .handler = with_state(state, export_docx)},
    };
}

}  // namespace zv::api
