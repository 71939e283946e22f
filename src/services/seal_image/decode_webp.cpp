// WebP through libwebp: the still image, decoded straight (not premultiplied) into RGBA.

#include <webp/decode.h>

#include "services/seal_image/decode.h"

namespace zv::services::seal_image {
namespace {

constexpr int kLosslessFormat = 2;

// Shared by the header reader and the decoder, so both refuse the same files. It parses only the
// start of the data; damage further on shows up when the pixels are decoded.
[[nodiscard]] Result<WebPBitstreamFeatures> features_of(std::string_view bytes) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                        &features) != VP8_STATUS_OK)
        return fail("invalid WebP header");
    if (features.has_animation) return fail("animated WebP images are not supported");
    return features;
}

}  // namespace

// A lossless image is decoded whole into libwebp's own buffer first; a lossy one with alpha
// keeps its alpha plane.
Result<ImageHeader> read_webp_header(std::string_view bytes) {
    auto features = features_of(bytes);
    if (!features) return fail(std::move(features).error());
    auto const width = static_cast<std::uint32_t>(features->width);
    auto const height = static_cast<std::uint32_t>(features->height);
    std::uint64_t const pixels = std::uint64_t{width} * height;
    // For 1000x500 pixels this is 2,000,000 bytes when lossless, 500,000 when lossy with alpha and
    // 0 when lossy without.
    std::uint64_t const own = features->format == kLosslessFormat ? pixels * kChannels
                              : features->has_alpha               ? pixels
                                                                  : 0;
    return ImageHeader{width, height, own};
}

Result<RgbaImage> decode_webp(std::string_view bytes) {
    auto const* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    auto features = features_of(bytes);
    if (!features) return fail(std::move(features).error());
    auto const width = static_cast<std::uint32_t>(features->width);
    auto const height = static_cast<std::uint32_t>(features->height);
    // Comes before the allocation, since the size is only what the file claims.
    if (!fits_image_budget(width, height)) return fail(too_large_text(width, height));

    RgbaImage image(width, height);
    // Decodes straight into the image, with no second pixel buffer to copy from. The byte size and
    // stride tell libwebp the bounds it may write in. Null means the data could not be decoded in
    // full; the partly filled image is then dropped.
    if (WebPDecodeRGBAInto(data, bytes.size(), image.data(), image.byte_size(),
                           static_cast<int>(image.stride())) == nullptr)
        return fail("damaged WebP data");
    return image;
}

}  // namespace zv::services::seal_image
