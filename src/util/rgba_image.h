#pragma once
// An image of 8-bit RGBA pixels: rows from the top, pixels from the left, four bytes each.
// The image pipeline works on it and the tray shows one.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zv {

inline constexpr std::size_t kChannels = 4;

class RgbaImage {
public:
    RgbaImage() = default;
    // Pixels are left uninitialised: every producer writes all of them.
    RgbaImage(std::uint32_t width, std::uint32_t height)
        : width_(width),
          height_(height),
          pixels_(std::make_unique_for_overwrite<std::uint8_t[]>(byte_size())) {}

    [[nodiscard]] std::uint32_t width() const { return width_; }
    [[nodiscard]] std::uint32_t height() const { return height_; }
    [[nodiscard]] std::size_t stride() const { return std::size_t{width_} * kChannels; }
    [[nodiscard]] std::size_t byte_size() const { return stride() * height_; }
    [[nodiscard]] std::uint8_t* data() { return pixels_.get(); }
    [[nodiscard]] const std::uint8_t* data() const { return pixels_.get(); }
    [[nodiscard]] std::uint8_t* row(std::uint32_t y) { return data() + y * stride(); }
    [[nodiscard]] const std::uint8_t* row(std::uint32_t y) const { return data() + y * stride(); }
    [[nodiscard]] std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) {
        return row(y) + std::size_t{x} * kChannels;
    }
    [[nodiscard]] const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
        return row(y) + std::size_t{x} * kChannels;
    }

    // Narrows the image to a smaller size over the same buffer, for work done in place; the
    // caller has already moved the pixels into the new layout.
    void narrow_to(std::uint32_t width, std::uint32_t height) {
        width_ = width;
        height_ = height;
    }

private:
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

}  // namespace zv
