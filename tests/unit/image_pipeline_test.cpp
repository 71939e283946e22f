/*
 * Runs decoded pixels through the seal steps and checks each rule with tiny images and exact
 * numbers. render_seal clamps the crop rectangle, copies that block, turns it and scales it to the
 * target, with background removal and recolouring set by the options. Most rendering tests keep
 * the target equal to the crop, so that no resampling blurs the expected values. The remaining
 * tests cover the helpers around it: rotation and crop normalisation, millimetres to pixels, the
 * size limit and the JSON of the settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/seal_image/print_size.h"
#include "services/seal_image/render.h"
#include "services/seal_image/transform.h"
#include "support/image_test_pixels.h"

namespace zv::test {
namespace {

namespace si = zv::services::seal_image;

// The options of a crop that keeps the whole image at its own size, so nothing is resampled.
si::CropOptions whole(const si::RgbaImage& image) {
    // The fields not set here keep their defaults, on which the tests rely: background removal on,
    // threshold 245, colours unchanged.
    si::CropOptions options;
    options.rect = {0, 0, image.width(), image.height()};
    return options;
}

// The target is taken before the image is moved away, because its size must not be read
// afterwards. It is the unturned size, so options with a quarter turn would make this helper scale
// the picture.
std::vector<Pixel> render(si::RgbaImage image, const si::CropOptions& options) {
    auto const target = si::PixelSize{image.width(), image.height()};
    return pixels_of(si::render_seal(std::move(image), options, target).image);
}

TEST(SealPipeline, ThresholdRamp) {
    // Grey levels (R + G + B) / 3, rounded down, around the default threshold 245.
    auto const source = image_of(6, 1,
                                 {{245, 245, 245, 200},
                                  {246, 245, 245, 200},  // 245.3 -> 245
                                  {244, 244, 244, 200},
                                  {245, 245, 244, 200},  // 244.7 -> 244
                                  {233, 233, 233, 200},
                                  {232, 232, 232, 200}});
    auto const out = render(image_of(6, 1, pixels_of(source)), whole(source));
    std::vector<int> alphas;
    for (auto const& p : out) alphas.push_back(p[3]);
    // The band below the threshold runs from 245 - 12 = 233 up to 245. Grey 244 gives (245 - 244)
    // * 255 / 13 = 19 and grey 233 gives 12 * 255 / 13 = 235, both replacing the source alpha of
    // 200. Grey 232 lies under the band and keeps its 200.
    EXPECT_EQ(alphas, (std::vector<int>{0, 0, 19, 19, 235, 200}));
    EXPECT_EQ(out[5], (Pixel{232, 232, 232, 200}));  // colours stay in "original"
}

TEST(SealPipeline, ThresholdEdgesAndRemoveBgOff) {
    auto const source = image_of(3, 1, {{0, 0, 0, 255}, {5, 5, 5, 255}, {255, 255, 255, 7}});
    auto options = whole(source);

    options.threshold = 0;  // everything is background
    for (auto const& p : render(image_of(3, 1, pixels_of(source)), options)) EXPECT_EQ(p[3], 0);

    options.threshold = 10;  // the soft band starts at 0 when t < 12
    auto const low = render(image_of(3, 1, pixels_of(source)), options);
    // With threshold 10 the band would start at -2, so even black lies inside it and loses some
    // opacity: 2550 / 13 = 196. Grey 5 gives 1275 / 13 = 98.
    EXPECT_EQ(low[0][3], 10 * 255 / 13);
    EXPECT_EQ(low[1][3], 5 * 255 / 13);
    EXPECT_EQ(low[2][3], 0);

    // The threshold is still 10 here, but it has no effect without background removal: white keeps
    // its alpha of 7.
    options.remove_bg = false;  // alpha is kept as it was
    EXPECT_EQ(render(image_of(3, 1, pixels_of(source)), options), pixels_of(source));
}

// The first pixel has grey 20, far under the band, and stays opaque. The second has grey 250,
// above 245, and becomes transparent when the background is removed. Mode names ignore case, and
// "blue", which is no known mode, leaves the colours as they are.
TEST(SealPipeline, ColourModes) {
    auto const source = image_of(2, 1, {{10, 20, 30, 255}, {250, 250, 250, 255}});
    struct Case {
        const char* mode;
        bool remove_bg;
        std::vector<Pixel> expected;
    };
    Case const cases[] = {
        {"red", true, {{196, 0, 0, 255}, {196, 0, 0, 0}}},  // transparent pixels recoloured too
        {"RED", true, {{196, 0, 0, 255}, {196, 0, 0, 0}}},
        {"bw", true, {{0, 0, 0, 255}, {0, 0, 0, 0}}},
        {"bw", false, {{0, 0, 0, 255}, {0, 0, 0, 255}}},  // an opaque black rectangle
        {"blue", true, {{10, 20, 30, 255}, {250, 250, 250, 0}}},
        {"original", false, {{10, 20, 30, 255}, {250, 250, 250, 255}}},
    };
    for (auto const& c : cases) {
        auto options = whole(source);
        options.color_mode = c.mode;
        options.remove_bg = c.remove_bg;
        EXPECT_EQ(render(image_of(2, 1, pixels_of(source)), options), c.expected) << c.mode;
    }
}

TEST(SealPipeline, Rotations) {
    // 3 x 2, pixel values name their position: (x, y) holds red 10 * x + y.
    std::vector<Pixel> pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) pixels.push_back({10 * x + y, 0, 0, 255});
    // Red alone is enough to follow a pixel, since it names the source position.
    auto reds = [](const si::RgbaImage& image) {
        std::vector<int> out;
        for (auto const& p : pixels_of(image)) out.push_back(p[0]);
        return out;
    };
    std::vector<int> const unturned{0, 10, 20, 1, 11, 21};
    // A clockwise turn takes output (x, y) from source (y, 1 - x). Output (0, 0) is therefore
    // source (0, 1) with red 1, the lower left corner moved to the upper left.
    std::vector<int> const clockwise{1, 0, 11, 10, 21, 20};          // 2 wide, 3 high
    std::vector<int> const counter_clockwise{20, 21, 10, 11, 0, 1};  // 2 wide, 3 high
    std::vector<int> const half{21, 11, 1, 20, 10, 0};

    struct Case {
        std::int32_t rotate;
        std::uint32_t width;
        std::vector<int> expected;
    };
    // Angles are reduced modulo 360 first, so 450 and -270 both act as 90. An angle that is no
    // quarter turn after that, such as 45, leaves the image unturned.
    Case const cases[] = {{0, 3, unturned},
                          {90, 2, clockwise},
                          {450, 2, clockwise},
                          {-270, 2, clockwise},
                          {180, 3, half},
                          {-180, 3, half},
                          {270, 2, counter_clockwise},
                          {-90, 2, counter_clockwise},
                          {360, 3, unturned},
                          {45, 3, unturned},
                          {-45, 3, unturned},
                          {std::numeric_limits<std::int32_t>::min(), 3, unturned}};
    for (auto const& c : cases) {
        auto const turned =
            si::rotate_image(image_of(3, 2, pixels), si::normalize_rotation(c.rotate));
        EXPECT_EQ(turned.width(), c.width) << c.rotate;
        EXPECT_EQ(reds(turned), c.expected) << c.rotate;
    }
    EXPECT_EQ(si::normalize_rotation(-90), 270);
    EXPECT_EQ(si::normalize_rotation(450), 90);
    // The smallest 32-bit value has no positive counterpart, so negating it would overflow. Its
    // remainder by 360 is -128, and -128 + 360 = 232.
    EXPECT_EQ(si::normalize_rotation(std::numeric_limits<std::int32_t>::min()), 232);
}

// The position is clamped first, to the last pixel at most, then the size to what is left from
// there. For a 10 x 6 image, x = 50 becomes 9 and the width 10 becomes 10 - 9 = 1. The row of
// largest values guards against computing x + w in 32 bits, where the sum would wrap round.
TEST(SealPipeline, CropRectangleIsClampedIntoTheImage) {
    struct Case {
        si::CropRect requested;
        si::CropRect used;
    };
    Case const cases[] = {
        {{1, 1, 2, 2}, {1, 1, 2, 2}},
        {{50, 0, 10, 3}, {9, 0, 1, 3}},    // x beyond the width: one pixel wide
        {{0, 0, 0, 0}, {0, 0, 1, 1}},      // w = h = 0 count as 1
        {{8, 2, 100, 100}, {8, 2, 2, 4}},  // pulled back to the edges
        {{4294967295u, 4294967295u, 4294967295u, 4294967295u}, {9, 5, 1, 1}},
    };
    for (auto const& c : cases) EXPECT_EQ(si::clamp_crop(10, 6, c.requested), c.used);
}

// Red holds the column and green the row, so the output shows where each pixel came from: columns
// 3 and 4 of rows 1 and 2. The target equals the clamped 2 x 2 block, so the pixels are copied
// exactly, and the reported width is 2, not the requested 7.
TEST(SealPipeline, CropCopiesTheBlockAndRenderReportsTheUsedRectangle) {
    std::vector<Pixel> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) pixels.push_back({x, y, 0, 255});
    si::CropOptions options;
    options.rect = {3, 1, 7, 2};  // clamped to 2 wide
    options.remove_bg = false;
    auto rendered = si::render_seal(image_of(5, 4, pixels), options, {2, 2});
    EXPECT_EQ(rendered.used, (si::CropRect{3, 1, 2, 2}));
    EXPECT_EQ(pixels_of(rendered.image),
              (std::vector<Pixel>{{3, 1, 0, 255}, {4, 1, 0, 255}, {3, 2, 0, 255}, {4, 2, 0, 255}}));
}

// The 3 x 2 image is 2 x 3 after the turn, yet the target of 5 x 7 is met as given and not
// swapped. One single colour survives any scaling, and its grey of 20 is dark enough to stay
// opaque.
TEST(SealPipeline, RenderScalesToTheTargetAfterTurning) {
    si::CropOptions options;
    options.rect = {0, 0, 3, 2};
    options.rotate = 90;
    auto rendered = si::render_seal(filled(3, 2, {10, 20, 30, 255}), options, {5, 7});
    EXPECT_EQ(rendered.image.width(), 5u);
    EXPECT_EQ(rendered.image.height(), 7u);
    for (auto const& p : pixels_of(rendered.image)) EXPECT_EQ(p, (Pixel{10, 20, 30, 255}));
}

// The conversion is 600 pixels to 25.4 mm, rounded to the nearest: 14 mm is 330.7 and becomes 331,
// 4 mm is 94.49 and becomes 94. A result too large for 32 bits stops at the maximum.
TEST(SealPipeline, PrintSizeInPixels) {
    struct Case {
        double mm;
        std::uint32_t px;
    };
    Case const cases[] = {{4, 94},   {14, 331}, {25.4, 600}, {30, 709},
                          {36, 850}, {40, 945}, {50, 1181},  {200, 4724}};
    for (auto const& c : cases) EXPECT_EQ(si::mm_to_px(c.mm), c.px) << c.mm;
    EXPECT_EQ(si::mm_to_px(1e300), std::numeric_limits<std::uint32_t>::max());

    // A missing size means 40 mm. Sizes that are too small, negative or infinite become the
    // minimum of 4 mm, while a fraction such as 50.5 passes unchanged.
    EXPECT_EQ(si::print_mm(std::nullopt), 40.0);
    EXPECT_EQ(si::print_mm(2.0), 4.0);
    EXPECT_EQ(si::print_mm(-7.0), 4.0);
    EXPECT_EQ(si::print_mm(std::numeric_limits<double>::infinity()), 4.0);
    EXPECT_EQ(si::print_mm(50.5), 50.5);
}

// Two limits apply: 20000 pixels a side, and 512 MiB (536,870,912 bytes) at four bytes a pixel.
// 20001 x 1 fails on its side alone, while 11586 x 11586 has allowed sides but needs 536,941,584
// bytes.
TEST(SealPipeline, LargestPrintSizes) {
    EXPECT_TRUE(si::print_size_allowed(4724, 4724));
    EXPECT_TRUE(si::print_size_allowed(20000, 6710));   // 536,800,000 bytes
    EXPECT_FALSE(si::print_size_allowed(20000, 6711));  // over 512 MiB
    EXPECT_FALSE(si::print_size_allowed(20001, 1));
    EXPECT_TRUE(si::print_size_allowed(11585, 11585));
    EXPECT_FALSE(si::print_size_allowed(11586, 11586));
    EXPECT_FALSE(si::print_size_allowed(si::mm_to_px(1e6), si::mm_to_px(40)));
}

TEST(SealPipeline, CropSettingsJsonHasSortedKeys) {
    si::CropOptions options;
    options.rect = {12, 40, 999, 999};
    options.rotate = 90;
    options.color_mode = "RED";
    EXPECT_EQ(
        si::crop_settings_json(options, {12, 40, 280, 300}),
        R"({"color_mode":"red","h":300,"remove_bg":true,"rotate":90,"threshold":245,"w":280,"x":12,"y":40})");
    options.rotate = -90;
    options.remove_bg = false;
    options.threshold = 0;
    options.color_mode = "Original";
    EXPECT_EQ(
        si::crop_settings_json(options, {0, 0, 1, 1}),
        R"({"color_mode":"original","h":1,"remove_bg":false,"rotate":-90,"threshold":0,"w":1,"x":0,"y":0})");
}

}  // namespace
}  // namespace zv::test
