// Seals: upload of the raw image, list, partial update, delete or retire; the route table of
// the seal group, whose crop and binding handlers live beside this file.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "api/route_table.h"
#include "api/seal_group.h"
#include "api/state.h"
#include "db/query.h"
#include "http/body_record.h"
#include "http/multipart.h"
#include "http/upload_form.h"
#include "services/image_check.h"
#include "services/seal_kinds.h"
#include "services/upload_files.h"
#include "util/text.h"
#include "util/uuid.h"

namespace zv::api {
namespace {

using http::Context;
using http::Reply;
using seal_group::uploads_of;

// --- upload ---
constexpr char kKindField[] = "kind";
constexpr char kNameField[] = "name";
constexpr char kCompanyField[] = "company_id";
// The extension is compared exactly with these spellings, and kBadExtension lists the same formats
// for the user, so the two change together.
constexpr std::array<std::string_view, 4> kSealExtensions = {"png", "jpg", "jpeg", "webp"};
constexpr char kDefaultKind[] = "other";
// Crops decode and resample whole images: this many at once, on threads of their own, so that
// a burst of crops never takes the workers of the other routes.
constexpr std::size_t kCropsAtOnce = 4;
// The folder is created from this constant, but the file path comes from kRawPathFormat; both must
// name the same folder or the write goes to one that was never created.
constexpr char kRawFolder[] = "seals/raw";
constexpr char kRawPathFormat[] = "seals/raw/{}.{}";

constexpr char kNoExtension[] = "文件名缺少扩展名";
constexpr char kBadExtension[] = "仅支持 png/jpg/jpeg/webp 格式";
constexpr char kSaveFailed[] = "保存图片失败";
constexpr char kInsertSealFailed[] = "写入印章记录失败";

constexpr char kInsertSeal[] =
    "INSERT INTO seals (company_id, name, kind, source_path, image_path, print_w_mm, "
    "print_h_mm) VALUES (?1,?2,?3,?4,?5,?6,?7)";

// --- list, update, delete ---
constexpr char kSelectSeals[] = "SELECT * FROM seals ORDER BY id DESC";
constexpr char kSelectSealId[] = "SELECT id FROM seals WHERE id = ?1";
// An absent field is bound as NULL, and COALESCE then keeps the stored value. Only NULL is
// skipped, so 0 does replace a value, and no column can be set back to NULL through this
// statement. updated_at moves even when no field was given.
constexpr char kUpdateSeal[] =
    "UPDATE seals SET name = COALESCE(?1, name), kind = COALESCE(?2, kind), "
    "company_id = COALESCE(?3, company_id), enabled = COALESCE(?4, enabled), "
    "print_w_mm = COALESCE(?5, print_w_mm), print_h_mm = COALESCE(?6, print_h_mm), "
    "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id = ?7";
constexpr char kCountBindings[] = "SELECT COUNT(*) FROM document_seals WHERE seal_id = ?1";
constexpr char kSelectSealFiles[] = "SELECT source_path, image_path FROM seals WHERE id = ?1";
// The parameter is a whole LIKE pattern; the caller adds the percent signs around the path.
constexpr char kCountShowingDocuments[] =
    "SELECT COUNT(*) FROM documents WHERE snapshot_json LIKE ?1";
constexpr char kDisableSeal[] = "UPDATE seals SET enabled = 0 WHERE id = ?1";
constexpr char kUnbindSeal[] = "DELETE FROM document_seals WHERE seal_id = ?1";
constexpr char kDeleteSeal[] = "DELETE FROM seals WHERE id = ?1";

constexpr char kSealMissing[] = "印章不存在";
constexpr char kQueryDocumentsFailed[] = "查询历史引用失败";
constexpr char kDisableFailed[] = "禁用印章失败";
constexpr char kUnbindFailed[] = "解绑失败";
constexpr char kDeleteFailed[] = "删除印章失败";
constexpr char kRetiredReason[] = "存在绑定或历史引用，已禁用并保留图片";

// The `url` rule of the list: "/uploads/" + a non-empty text path, else "".
[[nodiscard]] std::string url_of(const Json& path) {
    return path.is_string() ? services::upload_url(path.get<std::string>()) : std::string();
}

// ---------------------------------------------------------------------------------------
// POST /api/seals

Reply upload_seal(const AppState& state, Context& ctx) {
    // All checks on the form and the image come before the first disk access, so a refused upload
    // leaves neither a folder nor a file behind.
    auto reader = http::multipart_reader(ctx.request());
    if (!reader) return std::move(reader).error();

    http::UploadFormRules const rules{
        http::kImagePartFailed, true, {kKindField, kNameField, kCompanyField}};
    auto form = http::read_upload_form(*reader, rules);
    if (!form) return std::move(form).error();
    if (!form->file) return bad_request(http::kMissingFilePart);

    auto const extension = services::file_extension(form->file->file_name);
    if (!extension) return bad_request(kNoExtension);
    if (std::ranges::find(kSealExtensions, *extension) == kSealExtensions.end())
        return bad_request(kBadExtension);
    // The name alone does not decide the format: the bytes are checked against the extension it
    // claims, and a mismatch is refused before anything is saved.
    if (!services::check_image_signature(*extension, form->file->bytes))
        return bad_request(services::kSignatureMismatch);

    // Trimming comes before the emptiness test, so a kind made only of spaces also becomes
    // "other".
    std::string kind(trim_unicode(form->text(kKindField).value_or("")));
    if (kind.empty()) kind = kDefaultKind;
    // The company is optional and never fails the upload: " 12 " gives 12, while a missing field
    // or "abc" gives 0.
    std::int64_t const company_id =
        parse_i64(trim_unicode(form->text(kCompanyField).value_or(""))).value_or(0);

    auto const uploads = uploads_of(state);
    std::error_code ec;
    // A folder that already exists is not an error here, so this can run on each upload.
    std::filesystem::create_directories(uploads / kRawFolder, ec);
    if (ec) return step_failed(kCreateFolderFailed, ec.message());
    // The fresh UUID gives each upload a name of its own, whatever the client called the file. The
    // row stores this path relative to the uploads folder, which is joined in front only for disk
    // access.
    std::string const relative = fmt::format(kRawPathFormat, uuid_v4(), *extension);
    // The file is written before the row is inserted, so a failed write cannot leave a row that
    // points to a missing image.
    if (auto written = services::write_new_file(uploads / relative, form->file->bytes); !written)
        return step_failed(kSaveFailed, written.error());

    // The defaults depend on the final kind, so they are looked up after the fallback to "other".
    // They supply the name when none was sent, and the print size in either case.
    auto const defaults = services::seal_kind_defaults(kind);
    std::string name(trim_unicode(form->text(kNameField).value_or("")));
    if (name.empty()) name = defaults.name;

    // The connection is taken only now, so it is not held while the form is read and the file is
    // written.
    auto conn = state.db->acquire();
    if (!conn) return step_failed(kInsertSealFailed, conn.error());
    // The same path fills source_path and image_path, so a new seal has an image to show at once
    // and its url equals its raw_url.
    if (auto inserted = db::execute(**conn, kInsertSeal, company_id, name, kind, relative, relative,
                                    defaults.print_w_mm, defaults.print_h_mm);
        !inserted)
        return step_failed(kInsertSealFailed, inserted.error());

    // SQLite keeps the last row id per connection, so it must be read from the connection that did
    // the insert, before another insert on it.
    return http::ok_envelope(Json{{"id", (*conn)->last_insert_rowid()},
                                  {"kind", kind},
                                  {"name", name},
                                  {"raw_url", services::upload_url(relative)}});
}

// ---------------------------------------------------------------------------------------
// GET /api/seals

Reply list_seals(const AppState& state, Context&) {
    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQuerySealFailed, conn.error());
    auto rows = db::query_rows(**conn, kSelectSeals);
    if (!rows) return step_failed(kQuerySealFailed, rows.error());
    // Each row is changed in place: the stored paths stay in the answer and the two URLs are added
    // beside them. A NULL path gives an empty URL.
    for (auto& row : *rows) {
        row["url"] = url_of(row["image_path"]);
        row["raw_url"] = url_of(row["source_path"]);
    }
    return http::ok_envelope(*rows);
}

// ---------------------------------------------------------------------------------------
// PUT /api/seals/:id

struct UpdateBody {
    // An empty optional means "leave the column as it is"; it reaches kUpdateSeal as NULL.
    std::optional<std::string> name;
    std::optional<std::string> kind;
    std::optional<std::int64_t> company_id;
    std::optional<std::int64_t> enabled;
    std::optional<double> print_w_mm;
    std::optional<double> print_h_mm;
};

// Reads the members one after another and returns the first refusal; the result is filled only
// when all six reads have succeeded, so no partial update can come out of a bad body.
[[nodiscard]] http::Extracted<UpdateBody> read_update_body(const Context& ctx) {
    auto json = ctx.json_body();
    if (!json) return fail(std::move(json).error());
    http::BodyRecord const record(*json, "UpdateBody", ctx.request().body);
    if (auto r = record.expect_object(); !r) return fail(r.error());
    UpdateBody body;
    auto name = record.optional_string("name");
    if (!name) return fail(std::move(name).error());
    auto kind = record.optional_string("kind");
    if (!kind) return fail(std::move(kind).error());
    auto company = record.optional_i64("company_id");
    if (!company) return fail(std::move(company).error());
    auto enabled = record.optional_i64("enabled");
    if (!enabled) return fail(std::move(enabled).error());
    auto width = record.optional_f64("print_w_mm");
    if (!width) return fail(std::move(width).error());
    auto height = record.optional_f64("print_h_mm");
    if (!height) return fail(std::move(height).error());
    body.name = std::move(*name);
    body.kind = std::move(*kind);
    body.company_id = *company;
    body.enabled = *enabled;
    if (*width) body.print_w_mm = finite_or_zero(**width);
    if (*height) body.print_h_mm = finite_or_zero(**height);
    return body;
}

Reply update_seal(const AppState& state, Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();
    auto body = read_update_body(ctx);
    if (!body) return std::move(body).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQuerySealFailed, conn.error());
    // An UPDATE that matches no row still succeeds in SQL, so an unknown id has to be found here
    // to be answered with "not found".
    auto found = db::exists(**conn, kSelectSealId, *id);
    if (!found) return step_failed(kQuerySealFailed, found.error());
    if (!*found) return not_found(kSealMissing);
    // The arguments follow the numbering ?1 to ?7 of kUpdateSeal, with the id last.
    if (auto updated = db::execute(**conn, kUpdateSeal, body->name, body->kind, body->company_id,
                                   body->enabled, body->print_w_mm, body->print_h_mm, *id);
        !updated)
        return step_failed(kUpdateSealFailed, updated.error());
    return http::ok_envelope(Json{{"id", *id}, {"updated", true}});
}

// ---------------------------------------------------------------------------------------
// DELETE /api/seals/:id

template <class Arg>
[[nodiscard]] Result<std::int64_t, AppError> count_of(db::Connection& conn, const char* sql,
                                                      const Arg& argument, const char* failure) {
    // The caller passes the failure text, so each count reports its own step. A query that yields
    // no value counts as 0.
    auto count = db::query_value<std::int64_t>(conn, sql, argument);
    if (!count) return fail(step_failed(failure, count.error()));
    return count->value_or(0);
}

// Both paths of a seal row; a value that is not text counts as "".
struct SealFiles {
    std::string source_path;
    std::string image_path;
};

[[nodiscard]] std::string text_or_empty(const db::Statement& stmt, int column) {
    return stmt.column_type(column) == SQLITE_TEXT ? stmt.column_text(column) : std::string();
}

// Disables the seal and removes its bindings, all or nothing.
[[nodiscard]] Result<void, AppError> retire_seal(db::Connection& conn, std::int64_t id) {
    // Both statements run inside one transaction, and an error returns before the commit. A seal
    // is thus never left disabled with its bindings in place, or the reverse.
    auto tx = db::Transaction::begin(conn);
    if (!tx) return fail(step_failed(kBeginFailed, tx.error()));
    // Each statement is paired with its own message, so a failure names the step that stopped.
    for (auto const& [sql, failure] :
         {std::pair{kDisableSeal, kDisableFailed}, std::pair{kUnbindSeal, kUnbindFailed}}) {
        if (auto done = db::execute(conn, sql, id); !done)
            return fail(step_failed(failure, done.error()));
    }
    if (auto r = tx->commit(); !r) return fail(step_failed(kCommitFailed, r.error()));
    return {};
}

// Deletes a seal only when nothing uses it. A binding, or a document snapshot that contains one of
// its paths, makes it retire instead: the row is disabled, its bindings go, and the image files
// stay for the documents that show them.
Reply delete_seal(const AppState& state, Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQueryBindingsFailed, conn.error());
    // An unknown id simply counts 0 bindings here; the row lookup below is what answers "not
    // found".
    auto bindings = count_of(**conn, kCountBindings, *id, kQueryBindingsFailed);
    if (!bindings) return std::move(bindings).error();

    SealFiles files;
    {
        // The paths are copied out as strings and the block ends the life of the row's statement,
        // so no read is still open when the later statements write.
        auto row = db::first_row(**conn, kSelectSealFiles, *id);
        if (!row) return step_failed(kQuerySealFailed, row.error());
        if (!row->has_value()) return not_found(kSealMissing);
        files = {text_or_empty(**row, 0), text_or_empty(**row, 1)};
    }

    // A stored snapshot holds the seal's row with both paths, so either path found in the
    // snapshot text means a document shows the seal.
    std::int64_t showing = 0;
    for (auto const* path : {&files.image_path, &files.source_path}) {
        // An empty path would give the pattern "%%", which matches any snapshot text, and the seal
        // would be retired for documents that never showed it.
        if (path->empty()) continue;
        auto count =
            count_of(**conn, kCountShowingDocuments, "%" + *path + "%", kQueryDocumentsFailed);
        if (!count) return std::move(count).error();
        // The sum can count a document twice: when both paths are equal, one matching document
        // gives 2. Only whether it is above zero matters.
        showing += *count;
    }

    if (*bindings > 0 || showing > 0) {
        if (auto r = retire_seal(**conn, *id); !r) return std::move(r.error());
        return http::ok_envelope(Json{{"id", *id}, {"reason", kRetiredReason}, {"retired", true}});
    }

    // The row goes first and the files after it, so a failed delete leaves the seal with its
    // images intact.
    if (auto deleted = db::execute(**conn, kDeleteSeal, *id); !deleted)
        return step_failed(kDeleteFailed, deleted.error());
    auto const uploads = uploads_of(state);
    // A seal that still has equal paths names the same file in both calls. The answer does not
    // depend on the outcome of either removal.
    services::remove_upload(uploads, files.source_path);
    services::remove_upload(uploads, files.image_path);
    return http::ok_envelope(Json{{"deleted", true}, {"id", *id}});
}

}  // namespace

// Only the upload sets its own body limit, as it carries an image. The crop lane is created once
// with the table, so all crop requests served by this table share its four places.
http::RouteTable seal_routes(const AppState& state) {
    return {
        {.method = "GET", .path = "/api/seals", .handler = with_state(state, list_seals)},
        {.method = "POST",
         .path = "/api/seals",
         .handler = with_state(state, upload_seal),
         .body_limit = http::kUploadBodyLimit},
        {.method = "PUT", .path = "/api/seals/:id", .handler = with_state(state, update_seal)},
        {.method = "DELETE", .path = "/api/seals/:id", .handler = with_state(state, delete_seal)},
        {.method = "POST",
         .path = "/api/seals/:id/crop",
         .handler = with_state(state, seal_group::crop_seal),
         .lane = std::make_shared<http::WorkLane>(kCropsAtOnce)},
        {.method = "GET",
         .path = "/api/document-seals",
         .handler = with_state(state, seal_group::list_document_seals)},
        {.method = "PUT",
         .path = "/api/document-seals",
         .handler = with_state(state, seal_group::replace_document_seals)},
    };
}

}  // namespace zv::api
