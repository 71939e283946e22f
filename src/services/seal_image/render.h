#pragma once
// The whole pixel pipeline of a seal crop, without files or database: crop, turn, clean and
// recolour, scale to the print size.

#include <cstdint>
#include <optional>
#include <string>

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

struct RenderedSeal {
    RgbaImage image;
    CropRect used;  // the rectangle after clamping
};

// Runs the pixel steps on the decoded raw image (consumed: its buffer is reused).
[[nodiscard]] RenderedSeal render_seal(RgbaImage decoded, const CropOptions& options,
                                       PixelSize target);

// The settings kept in `crop_json`: compact JSON with sorted keys, the clamped rectangle, the
// rotation as sent and the lower-cased colour mode.
[[nodiscard]] std::string crop_settings_json(const CropOptions& options, CropRect used);

}  // namespace zv::services::seal_image
