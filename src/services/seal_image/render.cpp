#include "services/seal_image/render.h"

#include <nlohmann/json.hpp>

#include "services/seal_image/lanczos.h"
#include "util/text.h"

namespace zv::services::seal_image {

RenderedSeal render_seal(RgbaImage decoded, const CropOptions& options, PixelSize target) {
    CropRect const used = clamp_crop(decoded.width(), decoded.height(), options.rect);
    RgbaImage image = crop_image(std::move(decoded), used);
    image = rotate_image(std::move(image), normalize_rotation(options.rotate));
    clean_and_recolour(image, CleanOptions{options.remove_bg, options.threshold,
                                           color_mode_of(ascii_lower(options.color_mode))});
    if (image.width() != target.width || image.height() != target.height)
        image = resize_lanczos3(image, target.width, target.height);
    return RenderedSeal{std::move(image), used};
}

std::string crop_settings_json(const CropOptions& options, CropRect used) {
    nlohmann::json settings = nlohmann::json::object();
    settings["color_mode"] = ascii_lower(options.color_mode);
    settings["h"] = used.h;
    settings["remove_bg"] = options.remove_bg;
    settings["rotate"] = options.rotate;
    settings["threshold"] = options.threshold;
    settings["w"] = used.w;
    settings["x"] = used.x;
    settings["y"] = used.y;
    return settings.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zv::services::seal_image
