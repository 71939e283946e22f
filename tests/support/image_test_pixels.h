/*
 * Converts between lists of four-int pixels and RgbaImage buffers of four bytes per pixel, so that
 * image tests can state input and expected output as plain lists. Pixels keep the same order in
 * both directions.
 */
#pragma once
// Building small RGBA images from pixel lists and reading them back, for the image tests.

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "services/seal_image/rgba_image.h"

namespace zv::test {

using Pixel = std::array<int, 4>;

// Pixel i fills bytes i * 4 to i * 4 + 3, so pixel 2 starts at byte 8. The list must hold at most
// width * height pixels, and a value keeps only its low 8 bits.
inline services::seal_image::RgbaImage image_of(std::uint32_t width, std::uint32_t height,
                                                const std::vector<Pixel>& pixels) {
    services::seal_image::RgbaImage image(width, height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c)
            image.data()[i * 4 + c] = static_cast<std::uint8_t>(pixels[i][c]);
    return image;
}

inline services::seal_image::RgbaImage filled(std::uint32_t width, std::uint32_t height,
                                              Pixel pixel) {
    // The width is widened first so that the product is not computed in 32 bits.
    return image_of(width, height, std::vector<Pixel>(std::size_t{width} * height, pixel));
}

inline std::vector<Pixel> pixels_of(const services::seal_image::RgbaImage& image) {
    std::vector<Pixel> out;
    for (std::size_t i = 0; i < image.byte_size(); i += 4) {
        const std::uint8_t* p = image.data() + i;
        out.push_back({p[0], p[1], p[2], p[3]});
    }
    return out;
}

// Every byte, alpha included, from a seeded generator.
inline services::seal_image::RgbaImage random_image(std::uint32_t width, std::uint32_t height,
                                                    unsigned seed) {
    // The standard fixes this generator's sequence, so a seed gives the same image on each
    // platform.
    std::mt19937 gen(seed);
    services::seal_image::RgbaImage image(width, height);
    for (std::size_t i = 0; i < image.byte_size(); ++i) image.data()[i] = gen() & 0xFF;
    return image;
}

// One channel of a one-row (or one-column) image.
inline std::vector<int> channel_of(const services::seal_image::RgbaImage& image, int channel) {
    // The channel is an offset from 0 to 3 within each pixel.
    std::vector<int> out;
    for (std::size_t i = 0; i < image.byte_size(); i += 4) out.push_back(image.data()[i + channel]);
    return out;
}

}  // namespace zv::test
