#include "app/png_decode.h"

#include <png.h>

#include <string>

namespace zv::app {

namespace {
// Far above any icon; keeps a broken header from asking for gigabytes.
constexpr std::uint32_t kMaxSide = 4096;
}  // namespace

Result<platform::RgbaImage> decode_png_rgba(std::span<const std::uint8_t> png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return fail(std::string("图标解码失败: ") + image.message);
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        png_image_free(&image);
        return fail("图标尺寸无效");
    }
    image.format = PNG_FORMAT_RGBA;
    platform::RgbaImage result;
    result.width = image.width;
    result.height = image.height;
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return fail("图标解码失败: " + message);
    }
    return result;
}

}  // namespace zv::app
