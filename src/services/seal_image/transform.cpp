#include "services/seal_image/transform.h"

#include <algorithm>
#include <cstring>

namespace zv::services::seal_image {
namespace {

constexpr int kFullTurn = 360;
constexpr int kQuarterTurn = 90;
constexpr int kHalfTurn = 180;
constexpr int kThreeQuarterTurn = 270;

// Grey levels from threshold - 12 up to threshold - 1 fade in: alpha (t - g) * 255 / 13.
constexpr int kSoftBand = 12;
constexpr int kSoftDivisor = 13;

struct Rgb {
    std::uint8_t r, g, b;
};
constexpr Rgb kSealRed{196, 0, 0};
constexpr Rgb kBlack{0, 0, 0};

[[nodiscard]] RgbaImage quarter_turn(const RgbaImage& src, bool clockwise) {
    std::uint32_t const w = src.width();
    std::uint32_t const h = src.height();
    RgbaImage out(h, w);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* in = src.row(y);
        for (std::uint32_t x = 0; x < w; ++x, in += kChannels) {
            // Clockwise: (x, y) goes to (h - 1 - y, x); counter-clockwise: to (y, w - 1 - x).
            std::uint8_t* dst = clockwise ? out.pixel(h - 1 - y, x) : out.pixel(y, w - 1 - x);
            std::memcpy(dst, in, kChannels);
        }
    }
    return out;
}

// A half turn reverses the order of the pixels, which can be done in place.
void half_turn(RgbaImage& image) {
    std::size_t const count = std::size_t{image.width()} * image.height();
    std::uint8_t* front = image.data();
    std::uint8_t* back = image.data() + (count - 1) * kChannels;
    std::uint8_t held[kChannels];
    for (; front < back; front += kChannels, back -= kChannels) {
        std::memcpy(held, front, kChannels);
        std::memcpy(front, back, kChannels);
        std::memcpy(back, held, kChannels);
    }
}

}  // namespace

CropRect clamp_crop(std::uint32_t width, std::uint32_t height, CropRect requested) {
    CropRect used;
    used.x = std::min(requested.x, width - 1);
    used.y = std::min(requested.y, height - 1);
    used.w = std::min(std::max(requested.w, 1u), width - used.x);
    used.h = std::min(std::max(requested.h, 1u), height - used.y);
    return used;
}

RgbaImage crop_image(RgbaImage image, CropRect rect) {
    if (rect.x == 0 && rect.y == 0 && rect.w == image.width() && rect.h == image.height())
        return image;
    // Each row moves to an address no later than its own, so the rows can go front to back.
    std::size_t const out_stride = std::size_t{rect.w} * kChannels;
    for (std::uint32_t row = 0; row < rect.h; ++row) {
        std::memmove(image.data() + row * out_stride, image.pixel(rect.x, rect.y + row),
                     out_stride);
    }
    image.narrow_to(rect.w, rect.h);
    return image;
}

int normalize_rotation(std::int32_t rotate) {
    int r = rotate % kFullTurn;
    if (r < 0) r += kFullTurn;
    return r;
}

RgbaImage rotate_image(RgbaImage image, int degrees) {
    switch (degrees) {
        case kQuarterTurn:
            return quarter_turn(image, true);
        case kHalfTurn:
            half_turn(image);
            return image;
        case kThreeQuarterTurn:
            return quarter_turn(image, false);
        default:
            return image;
    }
}

ColorMode color_mode_of(std::string_view lower_text) {
    if (lower_text == "red") return ColorMode::Red;
    if (lower_text == "bw") return ColorMode::Black;
    return ColorMode::Original;
}

void clean_and_recolour(RgbaImage& image, const CleanOptions& options) {
    int const t = options.threshold;
    int const soft_from = std::max(t - kSoftBand, 0);
    bool const recolour = options.color != ColorMode::Original;
    Rgb const ink = options.color == ColorMode::Red ? kSealRed : kBlack;

    std::uint8_t* p = image.data();
    std::uint8_t* const end = p + image.byte_size();
    for (; p != end; p += kChannels) {
        if (options.remove_bg) {
            int const grey = (p[0] + p[1] + p[2]) / 3;
            if (grey >= t) {
                p[3] = 0;
            } else if (grey >= soft_from) {
                p[3] = static_cast<std::uint8_t>((t - grey) * 255 / kSoftDivisor);
            }
        }
        if (recolour) {
            p[0] = ink.r;
            p[1] = ink.g;
            p[2] = ink.b;
        }
    }
}

}  // namespace zv::services::seal_image
