/*
 * Decodes small fixture images and compares the result with pixel values written out by hand. A
 * file's bytes go from fixture() into a decoder, and pixels_of() turns the decoded buffer into a
 * list that compares in one step and prints well on failure. Lossless formats must match exactly,
 * JPEG within a tolerance, and damaged, oversized or wrongly named files must come back as an
 * error. The last test goes through real paths on disk, where the extension is taken from the file
 * name.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/seal_image/decode.h"
#include "support/image_test_pixels.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

namespace si = zv::services::seal_image;

const std::filesystem::path kImages = std::filesystem::path(ZV_FIXTURES_DIR) / "images";

// Reads in binary mode so that no byte is translated on the way. A file that cannot be opened
// gives an empty string, so a missing fixture shows up as a decoding error, not here.
std::string fixture(const std::string& name) {
    std::ifstream in(kImages / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Walks the buffer four bytes at a time in R, G, B, A order, so byte_size() has to be a multiple
// of 4. A 4 x 2 image has 32 bytes and gives 8 pixels, row by row.
std::vector<Pixel> pixels_of(const si::RgbaImage& image) {
    std::vector<Pixel> out;
    for (std::size_t i = 0; i < image.byte_size(); i += 4) {
        const std::uint8_t* p = image.data() + i;
        out.push_back({p[0], p[1], p[2], p[3]});
    }
    return out;
}

// Row by row for a 4 x 2 image: indexes 0 to 3 are the top row, 4 to 7 the bottom one. The
// half-transparent blue and the invisible {10, 20, 30, 0} would change if a decoder multiplied
// colours by alpha or dropped the colour of transparent pixels.
const std::vector<Pixel> kQuad = {{255, 0, 0, 255},     {0, 255, 0, 255},     {0, 0, 255, 128},
                                  {10, 20, 30, 0},      {255, 255, 255, 255}, {0, 0, 0, 255},
                                  {100, 150, 200, 255}, {50, 60, 70, 40}};

std::vector<Pixel> webp_quad() {
    auto pixels = kQuad;
    pixels[3] = {0, 0, 0, 0};
    return pixels;
}

TEST(ImageDecode, LosslessFormatsGiveExactRgba) {
    struct Case {
        const char* file;
        std::uint32_t width, height;
        std::vector<Pixel> pixels;
    };
    Case const cases[] = {
        {"quad.png", 4, 2, kQuad},
        {"quad_palette.png", 4, 2, kQuad},
        // The encoder of this fixture stored the fully transparent pixel as black.
        {"quad.webp", 4, 2, webp_quad()},
        // 16-bit samples are scaled to 8 bits; grey becomes three equal channels.
        {"grey16_alpha.png", 2, 1, {{18, 18, 18, 255}, {128, 128, 128, 128}}},
        // The gAMA chunk is not applied; a missing alpha channel is opaque.
        {"rgb_gamma.png", 2, 1, {{10, 100, 200, 255}, {250, 128, 0, 255}}},
        {"grey1_interlaced.png",
         8,
         2,
         {{255, 255, 255, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255}}},
    };
    for (auto const& c : cases) {
        auto const name = std::string(c.file);
        // For "quad.png" the dot is at 4, so the text from 5 on is "png".
        auto const ext = name.substr(name.rfind('.') + 1);
        auto image = si::decode_by_extension(ext, fixture(name));
        // The assertion leaves the test before an empty result is dereferenced below, which also
        // means that the cases after a failing one do not run.
        ASSERT_TRUE(image) << c.file << ": " << image.error();
        EXPECT_EQ(image->width(), c.width) << c.file;
        EXPECT_EQ(image->height(), c.height) << c.file;
        EXPECT_EQ(pixels_of(*image), c.pixels) << c.file;
    }
}

// Compares channel by channel, alpha included, and goes on after a mismatch so that each channel
// that is off gets its own message.
void expect_near(const Pixel& got, const Pixel& want, int tolerance, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
}

// JPEG is lossy, so saturated colours are compared within a tolerance, wider for the CMYK red and
// black. The size is asserted before px[5] is read, the second pixel of the bottom row and the
// black one of kQuad.
TEST(ImageDecode, JpegIncludingCmykIsOpaqueRgba) {
    auto rgb = si::decode_jpeg(fixture("quad.jpg"));
    ASSERT_TRUE(rgb) << rgb.error();
    ASSERT_EQ(rgb->width(), 4u);
    ASSERT_EQ(rgb->height(), 2u);
    auto const px = pixels_of(*rgb);
    expect_near(px[0], {255, 0, 0, 255}, 24, "red");
    expect_near(px[5], {0, 0, 0, 255}, 24, "black");

    // Flattened on white before it was stored as CMYK.
    auto cmyk = si::decode_jpeg(fixture("quad_cmyk.jpg"));
    ASSERT_TRUE(cmyk) << cmyk.error();
    auto const cpx = pixels_of(*cmyk);
    expect_near(cpx[0], {255, 0, 0, 255}, 40, "cmyk red");
    expect_near(cpx[4], {255, 255, 255, 255}, 24, "cmyk white");
    expect_near(cpx[5], {0, 0, 0, 255}, 40, "cmyk black");
}

TEST(ImageDecode, HostileAndDamagedFilesAreRefused) {
    struct Case {
        const char* file;
        const char* ext;
        const char* error_part;  // "" when any error text will do
    };
    Case const cases[] = {
        {"huge.png", "png", "exceeds the decoding limit"},
        {"huge.jpg", "jpg", "exceeds the decoding limit"},
        {"huge.webp", "webp", "exceeds the decoding limit"},
        {"truncated.png", "png", ""},
        {"truncated.jpg", "jpeg", ""},
        {"truncated.webp", "webp", ""},
        {"quad.png", "jpg", ""},  // the decoder follows the extension, not the content
        {"quad.jpg", "webp", ""},
        {"quad.png", "gif", "unsupported"},
    };
    for (auto const& c : cases) {
        auto image = si::decode_by_extension(c.ext, fixture(c.file));
        ASSERT_FALSE(image) << c.file << " as " << c.ext;
        // Searching for "" finds it at position 0, so those rows pass with any message.
        EXPECT_NE(image.error().find(c.error_part), std::string::npos) << image.error();
    }
}

TEST(ImageDecode, FileExtensionDecidesCaseInsensitively) {
    TempDir dir;
    std::filesystem::copy_file(kImages / "quad.png", dir.path() / "QUAD.PNG");
    auto image = si::decode_image_file(dir.path() / "QUAD.PNG");
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(pixels_of(*image), kQuad);

    // The copy holds a valid PNG, so the refusal comes from the name alone. For missing.png it is
    // the other way round: the extension is supported but there is no file.
    std::filesystem::copy_file(kImages / "quad.png", dir.path() / "noextension");
    EXPECT_FALSE(si::decode_image_file(dir.path() / "noextension"));
    EXPECT_FALSE(si::decode_image_file(dir.path() / "missing.png"));
}

}  // namespace
}  // namespace zv::test
