// WebP through libwebp: the still image, decoded straight (not premultiplied) into RGBA.

#include <webp/decode.h>

#include "services/seal_image/decode.h"

namespace zv::services::seal_image {

Result<RgbaImage> decode_webp(std::string_view bytes) {
    auto const* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK)
        return fail("invalid WebP header");
    if (features.has_animation) return fail("animated WebP images are not supported");
    auto const width = static_cast<std::uint32_t>(features.width);
    auto const height = static_cast<std::uint32_t>(features.height);
    if (!fits_image_budget(width, height)) return fail(too_large_text(width, height));

    RgbaImage image(width, height);
    if (WebPDecodeRGBAInto(data, bytes.size(), image.data(), image.byte_size(),
                           static_cast<int>(image.stride())) == nullptr)
        return fail("damaged WebP data");
    return image;
}

}  // namespace zv::services::seal_image
