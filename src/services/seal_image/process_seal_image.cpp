#include "services/seal_image/process_seal_image.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <system_error>

#include "db/query.h"
#include "services/seal_image/decode.h"
#include "services/seal_image/pixel_budget.h"
#include "services/seal_image/png_encode.h"
#include "services/seal_image/print_size.h"
#include "services/seal_image/seal_locks.h"
#include "services/upload_files.h"

namespace zv::services::seal_image {
namespace {

constexpr char kFinalPathFormat[] = "seals/final/{}.png";

constexpr char kSelectSource[] = "SELECT source_path FROM seals WHERE id = ?1";
constexpr char kStoreCrop[] =
    "UPDATE seals SET image_path = ?1, crop_json = ?2, print_w_mm = ?3, print_h_mm = ?4, "
    "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id = ?5";

constexpr char kSealMissing[] = "印章不存在";
constexpr char kNoRawImage[] = "原图不存在，请重新上传";
constexpr char kPrintTooLarge[] = "打印尺寸过大";
constexpr char kDecodeFailed[] = "解码图片失败";
constexpr char kSaveFailed[] = "保存成品图失败";
constexpr char kSizeChanged[] = "the image data does not match its header";

// What the PNG encoder holds while it writes (zlib's window and hash tables, a row or two).
constexpr std::uint64_t kEncoderBytes = 1024 * 1024;

// The seal's raw image path; "" when the column holds no text.
[[nodiscard]] Result<std::string, AppError> read_source_path(db::Pool& pool, std::int64_t seal_id) {
    auto conn = pool.acquire();
    if (!conn) return fail(step_failed(kQuerySealFailed, conn.error()));
    auto row = db::first_row(**conn, kSelectSource, seal_id);
    if (!row) return fail(step_failed(kQuerySealFailed, row.error()));
    if (!row->has_value()) return fail(not_found(kSealMissing));
    auto const& stmt = **row;
    return stmt.column_type(0) == SQLITE_TEXT ? stmt.column_text(0) : std::string();
}

[[nodiscard]] Result<void, AppError> store_crop(db::Pool& pool, std::int64_t seal_id,
                                                const std::string& relative,
                                                const std::string& settings, double w_mm,
                                                double h_mm) {
    auto conn = pool.acquire();
    if (!conn) return fail(step_failed(kUpdateSealFailed, conn.error()));
    if (auto stored = db::execute(**conn, kStoreCrop, relative, settings, w_mm, h_mm, seal_id);
        !stored)
        return fail(step_failed(kUpdateSealFailed, stored.error()));
    return {};
}

}  // namespace

nlohmann::json SealCropResult::to_json() const {
    return nlohmann::json{{"height_px", height_px},   {"id", id},   {"print_h_mm", print_h_mm},
                          {"print_w_mm", print_w_mm}, {"url", url}, {"width_px", width_px}};
}

Result<CropRect, AppError> produce_seal_png(const std::filesystem::path& source,
                                            const CropOptions& options, PixelSize target,
                                            const std::filesystem::path& destination,
                                            PixelBudget& budget) {
    auto bytes = read_image_bytes(source);
    if (!bytes) return fail(step_failed(kDecodeFailed, bytes.error()));
    std::string const extension = extension_of(source);
    auto header = read_image_header(extension, *bytes);
    if (!header) return fail(step_failed(kDecodeFailed, header.error()));

    RenderPlan const plan = plan_render(header->width, header->height, options, target);
    if (plan.work > kMaxRenderWork) return fail(bad_request(kPrintTooLarge));
    std::uint64_t const needed = std::uint64_t{header->width} * header->height * kChannels +
                                 header->decoder_bytes + plan.work_bytes + kEncoderBytes;
    auto reservation = budget.reserve(needed);
    if (!reservation) return fail(step_failed(kDecodeFailed, reservation.error()));

    auto decoded = decode_by_extension(extension, *bytes);
    if (!decoded) return fail(step_failed(kDecodeFailed, decoded.error()));
    if (decoded->width() != header->width || decoded->height() != header->height)
        return fail(step_failed(kDecodeFailed, kSizeChanged));
    bytes->clear();
    bytes->shrink_to_fit();

    std::error_code ec;
    std::filesystem::create_directories(destination.parent_path(), ec);
    if (ec) return fail(step_failed(kCreateFolderFailed, ec.message()));
    auto writer = PngFileWriter::open(destination, target.width, target.height);
    if (!writer) return fail(step_failed(kSaveFailed, writer.error()));
    auto const into_file = [&](const std::uint8_t* row) { return (*writer)->write_row(row); };
    auto written = render_seal_rows(std::move(*decoded), options, plan, into_file);
    if (written) written = (*writer)->finish();
    if (!written) return fail(step_failed(kSaveFailed, written.error()));
    return plan.used;
}

Result<SealCropResult, AppError> process_seal_image(db::Pool& pool,
                                                    const std::filesystem::path& uploads,
                                                    std::int64_t seal_id,
                                                    const CropOptions& options) {
    auto source = read_source_path(pool, seal_id);
    if (!source) return fail(std::move(source).error());
    if (source->empty()) return fail(bad_request(kNoRawImage));

    double const w_mm = print_mm(options.print_w_mm);
    double const h_mm = print_mm(options.print_h_mm);
    PixelSize const target{mm_to_px(w_mm), mm_to_px(h_mm)};
    if (!print_size_allowed(target.width, target.height)) return fail(bad_request(kPrintTooLarge));

    // Held until the row is updated, so the file and the row always come from the same crop.
    auto const guard = SealLocks::shared().acquire(seal_id);
    std::string const relative = fmt::format(kFinalPathFormat, seal_id);
    auto used = produce_seal_png(uploads / *source, options, target, uploads / relative);
    if (!used) return fail(std::move(used).error());

    auto stored =
        store_crop(pool, seal_id, relative, crop_settings_json(options, *used), w_mm, h_mm);
    if (!stored) return fail(std::move(stored.error()));
    return SealCropResult{seal_id, upload_url(relative), target.width, target.height, w_mm, h_mm};
}

}  // namespace zv::services::seal_image
