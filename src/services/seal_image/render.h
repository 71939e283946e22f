#pragma once
// The whole pixel pipeline of a seal crop, without files or database: crop, turn, clean and
// recolour, scale to the print size. Its cost is planned from the image's size alone, before
// any pixel is decoded.

#include <cstdint>
#include <optional>
#include <string>

#include "services/seal_image/box_reduce.h"
#include "services/seal_image/lanczos.h"
#include "services/seal_image/rgba_image.h"
#include "services/seal_image/transform.h"

namespace zv::services::seal_image {

// What the user chose in the crop dialog.
struct CropOptions {
    CropRect rect;  // as sent, in pixels of the decoded raw image
    std::int32_t rotate = 0;
    bool remove_bg = true;
    std::uint8_t threshold = 245;
    std::string color_mode = "original";  // as sent; compared after ASCII lower-casing
    std::optional<double> print_w_mm;
    std::optional<double> print_h_mm;
};

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// How one crop of a width x height image will be made, and what it costs.
struct RenderPlan {
    CropRect used;      // the rectangle after clamping
    int rotation = 0;   // 0..359
    BoxFactors reduce;  // applied to the cleaned crop, before it is turned
    PixelSize target;
    double work = 0;               // the resampling's and the encoder's share, in pixel operations
    std::uint64_t work_bytes = 0;  // memory beside the decoded image
};

// The most work one crop may make; beyond it the print size is refused. It lets through the
// largest print the page offers (200 mm) from a photograph of up to 48 million pixels, about
// three seconds of work.
inline constexpr double kMaxRenderWork = 3.0e9;

[[nodiscard]] RenderPlan plan_render(std::uint32_t width, std::uint32_t height,
                                     const CropOptions& options, PixelSize target);

struct RenderedSeal {
    RgbaImage image;
    CropRect used;  // the rectangle after clamping
};

// Runs the pixel steps of `plan` on the decoded raw image (consumed: its buffer is reused) and
// hands the output to `sink` row by row.
[[nodiscard]] Result<void> render_seal_rows(RgbaImage decoded, const CropOptions& options,
                                            const RenderPlan& plan, const RowSink& sink);

// The same, collected into one image.
[[nodiscard]] RenderedSeal render_seal(RgbaImage decoded, const CropOptions& options,
                                       PixelSize target);

// The settings kept in `crop_json`: compact JSON with sorted keys, the clamped rectangle, the
// rotation as sent and the lower-cased colour mode.
[[nodiscard]] std::string crop_settings_json(const CropOptions& options, CropRect used);

}  // namespace zv::services::seal_image
