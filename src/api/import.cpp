// Product import: POST /api/products/import with a multipart form whose "file" part carries a
// CSV file or a workbook; every named row becomes a product, all in one transaction.

#include <string>

#include "api/route_table.h"
#include "api/state.h"
#include "http/multipart.h"
#include "http/upload_form.h"
#include "services/product_import.h"

namespace zv::api {

namespace {

constexpr char kNextPartFailed[] = "读取上传失败: ";

// An empty file is not refused here: it reads as a file without rows or as no workbook.
const http::UploadFormRules kImportForm{kNextPartFailed, false, {}};

Result<services::ImportResult, AppError> run_product_import(const AppState& state,
                                                            http::MultipartReader& reader) {
    auto form = http::read_upload_form(reader, kImportForm);
    if (!form) return fail(std::move(form).error());
    if (!form->file) return fail(bad_request(http::kMissingFilePart));
    auto rows = services::read_import_file(form->file->file_name, form->file->bytes);
    if (!rows) return fail(std::move(rows).error());
    auto conn = state.db->acquire();
    if (!conn) return fail(step_failed(kBeginFailed, conn.error()));
    return services::insert_products(**conn, *rows);
}

// POST /api/products/import
http::Reply import_products(const AppState& state, http::Context& ctx) {
    auto reader = http::multipart_reader(ctx.request());
    if (!reader) return std::move(reader).error();
    auto result = run_product_import(state, *reader);
    if (!result) return std::move(result).error();
    return http::ok_envelope(Json{{"imported", result->imported}, {"skipped", result->skipped}});
}

}  // namespace

http::RouteTable import_routes(const AppState& state) {
    return {
        {.method = "POST",
         .path = "/api/products/import",
         .handler = with_state(state, import_products),
         .body_limit = http::kUploadBodyLimit},
    };
}

}  // namespace zv::api
