/*
 * Checks that the first bytes of an upload fit the extension it claims. Each row gives an
 * extension, some bytes and the expected answer, with rows at or just under the needed length to
 * pin the boundaries. An extension without a known signature is refused, and so is one in upper
 * case, so callers have to lower-case it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/image_check.h"

namespace zv::test {
namespace {

using zv::services::check_image_signature;

struct SignatureCase {
    const char* extension;
    // Rows with NUL bytes inside give their length explicitly, since a plain literal would end at
    // the first NUL.
    std::string bytes;
    bool expected;
};

const std::string kPng{"\x89PNG\r\n\x1a\n", 8};

TEST(ImageSignature, MatchesEachExtension) {
    SignatureCase const cases[] = {
        {"png", kPng + "IHDR", true},
        {"png", kPng.substr(0, 7), false},  // seven of the eight bytes
        {"png", "\xFF\xD8\xFF\xE0", false},
        {"jpg", "\xFF\xD8\xFF", true},
        {"jpeg", "\xFF\xD8\xFF\xDB rest", true},
        {"jpg", "\xFF\xD8", false},
        {"jpg", kPng, false},  // a PNG named .jpg
        {"webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
        {"webp", std::string("RIFF\0\0\0\0WEBP", 12), true},  // exactly twelve bytes
        {"webp", std::string("RIFF\0\0\0\0WEB", 11), false},  // eleven bytes
        {"webp", std::string("RIFF\0\0\0\0WAVE", 12), false},
        {"gif", "GIF89a", true},
        {"gif", "GIF87a", true},
        {"gif", "GIF9", false},
        {"bmp", "BM\x36\0", true},
        {"bmp", "B", false},
        {"tiff", "II*\0", false},  // no table row: never true
        {"PNG", kPng, false},      // callers lower-case first
        {"png", "", false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(check_image_signature(c.extension, c.bytes), c.expected)
            << c.extension << " with " << c.bytes.size() << " bytes";
    }
}

}  // namespace
}  // namespace zv::test
