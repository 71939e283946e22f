#pragma once
// A seal crop from the stored raw image to "seals/final/{id}.png" and the row that points at
// it: crop, turn, clean, recolour, scale to the print size at 600 dpi, encode, store.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "db/pool.h"
#include "services/seal_image/pixel_budget.h"
#include "services/seal_image/render.h"
#include "util/app_error.h"
#include "util/result.h"

namespace zv::services::seal_image {

struct SealCropResult {
    std::int64_t id = 0;
    std::string url;
    std::uint32_t width_px = 0;
    std::uint32_t height_px = 0;
    double print_w_mm = 0;
    double print_h_mm = 0;

    [[nodiscard]] nlohmann::json to_json() const;
};

// The file side of a crop: decodes `source` (by its extension), renders it at `target` pixels
// and replaces `destination` as a whole. The work is planned from the image's header first: a
// crop whose work would exceed kMaxRenderWork is refused (400 "打印尺寸过大"), and the memory
// it needs is reserved from `budget` before any pixel is decoded. Other errors are the crop's
// own 500s.
[[nodiscard]] Result<CropRect, AppError> produce_seal_png(
    const std::filesystem::path& source, const CropOptions& options, PixelSize target,
    const std::filesystem::path& destination, PixelBudget& budget = PixelBudget::shared());

// The whole crop of one seal. `uploads` is the uploads folder of the data folder.
[[nodiscard]] Result<SealCropResult, AppError> process_seal_image(
    db::Pool& pool, const std::filesystem::path& uploads, std::int64_t seal_id,
    const CropOptions& options);

}  // namespace zv::services::seal_image
