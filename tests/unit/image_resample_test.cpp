#include <gtest/gtest.h>

#include <random>

#include "services/seal_image/lanczos.h"
#include "support/image_test_pixels.h"

namespace zv::test {
namespace {

namespace si = zv::services::seal_image;

// A one-row image whose four channels all carry `values`.
si::RgbaImage grey_row(const std::vector<int>& values) {
    std::vector<Pixel> pixels;
    for (int v : values) pixels.push_back({v, v, v, v});
    return image_of(static_cast<std::uint32_t>(values.size()), 1, pixels);
}

TEST(LanczosResample, KernelValues) {
    EXPECT_DOUBLE_EQ(si::lanczos3(0.0), 1.0);
    EXPECT_NEAR(si::lanczos3(1.0), 0.0, 1e-12);
    EXPECT_NEAR(si::lanczos3(0.5), 0.6079271, 1e-6);
    EXPECT_DOUBLE_EQ(si::lanczos3(-0.5), si::lanczos3(0.5));
    EXPECT_EQ(si::lanczos3(3.0), 0.0);
    EXPECT_EQ(si::lanczos3(-4.0), 0.0);
}

TEST(LanczosResample, ConstantImageStaysConstant) {
    Pixel const colour{10, 200, 30, 128};
    for (auto [w, h] : {std::pair{3u, 11u}, {20u, 2u}, {1u, 1u}, {64u, 37u}}) {
        auto out = si::resize_lanczos3(filled(7, 5, colour), w, h);
        ASSERT_EQ(out.width(), w);
        ASSERT_EQ(out.height(), h);
        for (auto const& p : pixels_of(out)) ASSERT_EQ(p, colour) << w << "x" << h;
    }
}

TEST(LanczosResample, SameSizeIsAnExactCopy) {
    auto const source = random_image(13, 9, 1);
    EXPECT_EQ(pixels_of(si::resize_lanczos3(source, 13, 9)), pixels_of(source));
}

TEST(LanczosResample, OneAxisUnchangedKeepsThatAxis) {
    // Only the width changes: every row is scaled on its own, the same way as a one-row image.
    auto const source = random_image(10, 3, 2);
    auto const out = si::resize_lanczos3(source, 4, 3);
    for (std::uint32_t y = 0; y < 3; ++y) {
        si::RgbaImage row(10, 1);
        std::memcpy(row.data(), source.row(y), source.stride());
        auto const scaled = si::resize_lanczos3(row, 4, 1);
        EXPECT_EQ(0, std::memcmp(scaled.data(), out.row(y), out.stride())) << "row " << y;
    }
}

TEST(LanczosResample, HandCheckedOneDimensionalGoldens) {
    struct Case {
        std::vector<int> source;
        std::uint32_t size;
        std::vector<int> expected;
    };
    // Worked by hand from the windowed sinc with pixel centres at i + 0.5; for example [0, 255]
    // to 4: the first output sits at 0.25 and takes L(0.25) = 0.89006 from the 0 and
    // L(1.25) = -0.13287 from the 255, so 255 * -0.13287 / 0.75719 = -44.7, clamped to 0.
    Case const cases[] = {
        {{0, 255}, 4, {0, 59, 196, 255}},
        {{0, 0, 255, 255}, 2, {18, 237}},
        {{0, 0, 255, 255}, 8, {10, 0, 0, 54, 201, 255, 255, 245}},
        {{0, 0, 0, 255, 0, 0, 0}, 3, {0, 106, 0}},
        {{10, 20, 30}, 5, {9, 12, 20, 28, 31}},
        {{0, 100, 200, 250, 40, 60}, 4, {21, 191, 182, 34}},
    };
    for (auto const& c : cases) {
        auto const out = si::resize_lanczos3(grey_row(c.source), c.size, 1);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(channel_of(out, channel), c.expected) << "size " << c.size;

        // The same samples as a column go through the vertical pass alone.
        std::vector<Pixel> column;
        for (int v : c.source) column.push_back({v, v, v, v});
        auto const vertical = si::resize_lanczos3(
            image_of(1, static_cast<std::uint32_t>(c.source.size()), column), 1, c.size);
        EXPECT_EQ(channel_of(vertical, 0), c.expected) << "column, size " << c.size;
    }
}

TEST(LanczosResample, OvershootIsClampedNotWrapped) {
    // The step to 8 pixels rings below 0 (-24.8) and above 255 (279.8).
    auto const out = si::resize_lanczos3(grey_row({0, 0, 255, 255}), 8, 1);
    auto const values = channel_of(out, 0);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(values[5], 255);
}

TEST(LanczosResample, ChannelsAreNotPremultiplied) {
    // A transparent red beside an opaque blue: the red channel is filtered as if alpha were
    // not there, so it keeps its full weight next to the transparent pixel.
    auto const source = image_of(2, 1, {{255, 0, 0, 0}, {0, 0, 255, 255}});
    auto const out = si::resize_lanczos3(source, 4, 1);
    EXPECT_EQ(channel_of(out, 0), (std::vector<int>{255, 196, 59, 0}));
    EXPECT_EQ(channel_of(out, 1), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(channel_of(out, 2), (std::vector<int>{0, 59, 196, 255}));
    EXPECT_EQ(channel_of(out, 3), (std::vector<int>{0, 59, 196, 255}));
}

si::RgbaImage mirrored(const si::RgbaImage& image) {
    si::RgbaImage out(image.width(), image.height());
    for (std::uint32_t y = 0; y < image.height(); ++y)
        for (std::uint32_t x = 0; x < image.width(); ++x)
            std::memcpy(out.pixel(image.width() - 1 - x, y), image.pixel(x, y), 4);
    return out;
}

TEST(LanczosResample, MirrorSymmetry) {
    for (auto [w, h] : {std::pair{4u, 8u}, {16u, 2u}, {3u, 4u}}) {
        auto const source = random_image(8, 4, 3);
        auto const direct = si::resize_lanczos3(source, w, h);
        auto const via_mirror = mirrored(si::resize_lanczos3(mirrored(source), w, h));
        auto const a = pixels_of(direct);
        auto const b = pixels_of(via_mirror);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(a[i][c], b[i][c], 1) << w << "x" << h << " pixel " << i;
    }
}

}  // namespace
}  // namespace zv::test
