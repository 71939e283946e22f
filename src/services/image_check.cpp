/*
 * Matches the leading bytes of an upload against a fixed signature chosen by its extension;
 * nothing behind the signature is decoded, so a match does not show that the image is complete.
 */
#include "services/image_check.h"

namespace zv::services {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view kJpegSignature{"\xFF\xD8\xFF", 3};
constexpr std::string_view kRiff = "RIFF";
constexpr std::string_view kWebp = "WEBP";
constexpr std::size_t kWebpTagOffset = 8;
constexpr std::string_view kGifSignature = "GIF8";
constexpr std::string_view kBmpSignature = "BM";

// Bytes 4 to 7 lie between the two tags and are not compared. The size test, at least 12 bytes,
// must run first: substr throws when its offset is past the end.
[[nodiscard]] bool is_webp(std::string_view bytes) {
    return bytes.size() >= kWebpTagOffset + kWebp.size() && bytes.starts_with(kRiff) &&
           bytes.substr(kWebpTagOffset, kWebp.size()) == kWebp;
}

}  // namespace

bool check_image_signature(std::string_view extension, std::string_view bytes) {
    if (extension == "png") return bytes.starts_with(kPngSignature);
    if (extension == "jpg" || extension == "jpeg") return bytes.starts_with(kJpegSignature);
    if (extension == "webp") return is_webp(bytes);
    if (extension == "gif") return bytes.starts_with(kGifSignature);
    if (extension == "bmp") return bytes.starts_with(kBmpSignature);
    return false;
}

}  // namespace zv::services
