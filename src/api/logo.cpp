// Company logo upload: a new file under "logos/" for every upload, the company row pointed at
// it, then the company's previous logo file removed.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "api/route_table.h"
#include "api/state.h"
#include "db/query.h"
#include "http/multipart.h"
#include "http/upload_form.h"
#include "services/image_check.h"
#include "services/upload_files.h"
#include "util/text.h"
#include "util/uuid.h"

namespace zv::api {
namespace {

using http::Context;
using http::Reply;

constexpr std::array<std::string_view, 6> kLogoExtensions = {"png",  "jpg", "jpeg",
                                                             "webp", "gif", "bmp"};
constexpr char kLogoFolder[] = "logos";
// Filled with the company id, a fresh UUID and the extension. remove_previous_logo recognises a
// company's own files by the id and dash at the start, so the two must change together.
constexpr char kLogoPathFormat[] = "logos/{}-{}.{}";

constexpr char kSelectCompany[] = "SELECT id FROM companies WHERE id = ?";
constexpr char kSelectLogoPath[] = "SELECT logo_path FROM companies WHERE id = ?";
constexpr char kUpdateLogoPath[] =
    "UPDATE companies SET logo_path = ?, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now') "
    "WHERE id = ?";

constexpr char kQueryCompanyFailed[] = "查询公司失败";
constexpr char kCompanyMissing[] = "公司不存在";
constexpr char kBadExtension[] = "仅支持 png/jpg/jpeg/webp/gif/bmp 格式";
constexpr char kSaveFailed[] = "保存 LOGO 失败";
constexpr char kQueryOldFailed[] = "查询旧 LOGO 失败";
constexpr char kUpdateLogoFailed[] = "更新 LOGO 失败";

// The text after the last "." of the client's name (the whole name without one), lower-cased.
[[nodiscard]] std::string logo_extension(std::string_view file_name) {
    // "Logo.PNG" gives "png"; a name ending in a dot gives an empty text, which matches no listed
    // extension.
    auto const dot = file_name.rfind('.');
    return ascii_lower(dot == std::string_view::npos ? file_name : file_name.substr(dot + 1));
}

// The previous logo goes only when it is this company's own file directly in "logos/" of the
// uploads tree, resolved the way the uploads route resolves paths. A path that a record edit
// pointed at another company's logo or out of the tree is left alone.
void remove_previous_logo(const std::filesystem::path& uploads, std::int64_t company_id,
                          std::string_view previous) {
    auto const file = services::resolve_inside(uploads, previous);
    if (!file) return;
    std::error_code ec;
    // The folder is made canonical so that it can be compared with the resolved path of the file.
    // Comparing the direct parent also rules out files in subfolders of "logos/".
    auto const logos = std::filesystem::canonical(uploads / kLogoFolder, ec);
    if (ec || file->parent_path() != logos) return;
    // The dash ends the number: company 1 looks for "1-", which a file of company 12, starting
    // with "12-", does not match.
    if (!file->filename().string().starts_with(fmt::format("{}-", company_id))) return;
    if (!std::filesystem::is_regular_file(*file, ec)) return;
    // A failed removal is ignored: the row already names the new logo, so the upload still counts
    // as done.
    std::filesystem::remove(*file, ec);
}

// POST /api/companies/:id/logo
Reply upload_logo(const AppState& state, Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();
    auto reader = http::multipart_reader(ctx.request());
    if (!reader) return std::move(reader).error();

    // The company is looked up before the form's parts are read, so an unknown id is answered
    // first. The connection stays with this handler until it returns.
    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQueryCompanyFailed, conn.error());
    auto found = db::exists(**conn, kSelectCompany, *id);
    if (!found) return step_failed(kQueryCompanyFailed, found.error());
    if (!*found) return not_found(kCompanyMissing);

    auto form = http::read_upload_form(*reader, {http::kImagePartFailed, true, {}});
    if (!form) return std::move(form).error();
    if (!form->file) return bad_request(http::kMissingFilePart);
    // Only the extension of the client's file name is used further; the rest never reaches the
    // stored path.
    std::string const extension = logo_extension(form->file->file_name);
    if (std::ranges::find(kLogoExtensions, extension) == kLogoExtensions.end())
        return bad_request(kBadExtension);
    if (!services::check_image_signature(extension, form->file->bytes))
        return bad_request(services::kSignatureMismatch);

    // Company 7 with a PNG gets "logos/7-", the UUID and ".png". The path is relative to the
    // uploads root, and this same text goes into the row, the answer and the URL.
    std::string const relative = fmt::format(kLogoPathFormat, *id, uuid_v4(), extension);
    auto const uploads = services::uploads_root(state.config->data_dir);
    std::error_code ec;
    std::filesystem::create_directories(uploads / kLogoFolder, ec);
    if (ec) return step_failed(kCreateFolderFailed, ec.message());
    // The file is written before the row changes, so the row is never pointed at a logo that
    // failed to save.
    if (auto written = services::write_new_file(uploads / relative, form->file->bytes); !written)
        return step_failed(kSaveFailed, written.error());

    std::string previous;
    {
        // The old path has to be read before the UPDATE overwrites it. A NULL path leaves the text
        // empty, and then nothing is removed below.
        auto row = db::first_row(**conn, kSelectLogoPath, *id);
        if (!row) return step_failed(kQueryOldFailed, row.error());
        if (*row && (**row).column_type(0) == SQLITE_TEXT) previous = (**row).column_text(0);
    }
    if (auto updated = db::execute(**conn, kUpdateLogoPath, relative, *id); !updated)
        return step_failed(kUpdateLogoFailed, updated.error());
    // Comes last: had the UPDATE failed, the row would still name the old file.
    if (!previous.empty() && previous != relative) remove_previous_logo(uploads, *id, previous);

    return http::ok_envelope(Json{{"id", *id},
                                  {"logo_path", relative},
                                  {"size", form->file->bytes.size()},
                                  {"url", services::upload_url(relative)}});
}

}  // namespace

http::RouteTable logo_routes(const AppState& state) {
    return {
        {.method = "POST",
         .path = "/api/companies/:id/logo",
         .handler = with_state(state, upload_logo),
         .body_limit = http::kUploadBodyLimit},
    };
}

}  // namespace zv::api
