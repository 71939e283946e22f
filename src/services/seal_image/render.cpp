#include "services/seal_image/render.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "util/text.h"

namespace zv::services::seal_image {
namespace {

// A side is pre-shrunk by a box filter once it is at least twice this many times its target,
// down to between this many and twice this many times the target; the Lanczos filter does
// the rest. Smaller reductions go through the Lanczos filter alone. At 3 the sharp edges of
// ink strokes moved by up to 7 grey levels against the filter alone; at 6 by at most 2.
constexpr std::uint32_t kReducingGap = 6;
// What the encoder costs per output pixel of a photograph, in the units of the resampler's
// work (a multiply-add): about 100 ns against 1 ns.
constexpr double kEncodeWork = 100.0;

constexpr int kQuarterTurn = 90;
constexpr int kHalfTurn = 180;
constexpr int kThreeQuarterTurn = 270;

[[nodiscard]] bool is_quarter_turn(int rotation) {
    return rotation == kQuarterTurn || rotation == kThreeQuarterTurn;
}

[[nodiscard]] std::uint32_t box_factor(std::uint32_t size, std::uint32_t target) {
    std::uint64_t const factor = size / (std::uint64_t{target} * kReducingGap);
    return factor < 2 ? 1 : static_cast<std::uint32_t>(factor);
}

// The factors in stored orientation. An axis that the turn reverses anchors its blocks at its
// far end, so that seen turned, the partial block is the last one.
[[nodiscard]] BoxFactors factors_for(CropRect used, int rotation, PixelSize target) {
    bool const quarter = is_quarter_turn(rotation);
    BoxFactors f;
    f.x = box_factor(used.w, quarter ? target.height : target.width);
    f.y = box_factor(used.h, quarter ? target.width : target.height);
    f.x_from_end = rotation == kHalfTurn || rotation == kThreeQuarterTurn;
    f.y_from_end = rotation == kHalfTurn || rotation == kQuarterTurn;
    return f;
}

// The resampler's view of the reduced crop, in pixels of the reduced image (as seen turned).
[[nodiscard]] SourceGeometry geometry_of(CropRect used, int rotation, const BoxFactors& f) {
    std::uint32_t const width = reduced_size(used.w, f.x);
    std::uint32_t const height = reduced_size(used.h, f.y);
    double const extent_x = static_cast<double>(used.w) / f.x;
    double const extent_y = static_cast<double>(used.h) / f.y;
    if (is_quarter_turn(rotation)) return SourceGeometry{height, width, extent_y, extent_x};
    return SourceGeometry{width, height, extent_x, extent_y};
}

}  // namespace

RenderPlan plan_render(std::uint32_t width, std::uint32_t height, const CropOptions& options,
                       PixelSize target) {
    RenderPlan plan;
    plan.used = clamp_crop(width, height, options.rect);
    plan.rotation = normalize_rotation(options.rotate);
    plan.reduce = factors_for(plan.used, plan.rotation, target);
    plan.target = target;

    SourceGeometry const source = geometry_of(plan.used, plan.rotation, plan.reduce);
    plan.work = resample_work(source, target.width, target.height) +
                kEncodeWork * target.width * target.height;
    plan.work_bytes = resample_bytes(source, target.width, target.height);
    return plan;
}

Result<void> render_seal_rows(RgbaImage decoded, const CropOptions& options, const RenderPlan& plan,
                              const RowSink& sink) {
    RgbaImage image = crop_image(std::move(decoded), plan.used);
    // Cleaning looks at one pixel at a time, so it may come before the turn and the reduction.
    clean_and_recolour(image, CleanOptions{options.remove_bg, options.threshold,
                                           color_mode_of(ascii_lower(options.color_mode))});
    box_reduce(image, plan.reduce);
    if (plan.rotation == kHalfTurn) image = rotate_image(std::move(image), kHalfTurn);
    SourceGeometry const seen = geometry_of(plan.used, plan.rotation, plan.reduce);
    int const quarter = is_quarter_turn(plan.rotation) ? plan.rotation : 0;
    return resample_lanczos3(ResampleSource{&image, quarter, seen.extent_x, seen.extent_y},
                             plan.target.width, plan.target.height, sink);
}

RenderedSeal render_seal(RgbaImage decoded, const CropOptions& options, PixelSize target) {
    RenderPlan const plan = plan_render(decoded.width(), decoded.height(), options, target);
    RgbaImage out(target.width, target.height);
    std::uint32_t y = 0;
    auto const into_image = [&](const std::uint8_t* row) -> Result<void> {
        std::memcpy(out.row(y++), row, out.stride());
        return {};
    };
    [[maybe_unused]] auto const done =
        render_seal_rows(std::move(decoded), options, plan, into_image);
    return RenderedSeal{std::move(out), plan.used};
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
