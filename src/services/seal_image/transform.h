#pragma once
// The pixel steps of a seal crop before scaling: cutting the rectangle, quarter turns, and
// turning the paper transparent with an optional recolouring of the ink.

#include <cstdint>
#include <string_view>

#include "services/seal_image/rgba_image.h"

namespace zv::services::seal_image {

struct CropRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    friend bool operator==(const CropRect&, const CropRect&) = default;
};

// Pulls a rectangle into a width x height image (both at least 1); it is at least one pixel.
[[nodiscard]] CropRect clamp_crop(std::uint32_t width, std::uint32_t height, CropRect requested);

// The block `rect` (already clamped) of the image, cut over the image's own buffer.
[[nodiscard]] RgbaImage crop_image(RgbaImage image, CropRect rect);

// `rotate` reduced to 0..359 (the remainder takes the sign of `rotate`, then 360 is added to a
// negative one).
[[nodiscard]] int normalize_rotation(std::int32_t rotate);

// 90 turns clockwise, 180 a half turn, 270 counter-clockwise; any other value leaves the image.
[[nodiscard]] RgbaImage rotate_image(RgbaImage image, int degrees);

enum class ColorMode { Original, Red, Black };

// "red" or "bw" (already lower-cased); any other text keeps the colours.
[[nodiscard]] ColorMode color_mode_of(std::string_view lower_text);

struct CleanOptions {
    bool remove_bg = true;
    std::uint8_t threshold = 245;
    ColorMode color = ColorMode::Original;
};

// Light pixels become transparent (with a soft band of 12 grey levels below the threshold),
// then the colour mode replaces the colour of every pixel.
void clean_and_recolour(RgbaImage& image, const CleanOptions& options);

}  // namespace zv::services::seal_image
