// The crop's cost follows its output: box pre-shrinking, the turned view of the resampler, the
// work budget, the shared memory budget, and damaged JPEG scan data.

#include <gtest/gtest.h>

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "services/seal_image/box_reduce.h"
#include "services/seal_image/decode.h"
#include "services/seal_image/lanczos.h"
#include "services/seal_image/pixel_budget.h"
#include "services/seal_image/png_encode.h"
#include "services/seal_image/process_seal_image.h"
#include "services/seal_image/render.h"
#include "support/blank_png.h"
#include "support/image_test_pixels.h"
#include "support/temp_dir.h"

namespace {

namespace si = zv::services::seal_image;
using zv::test::channel_of;
using zv::test::image_of;
using zv::test::Pixel;
using zv::test::pixels_of;
using zv::test::random_image;

// Puts each value in all four channels, alpha included, so one list of expected numbers serves for
// colour and alpha alike. Values run row by row.
si::RgbaImage grey_image(std::uint32_t w, std::uint32_t h, const std::vector<int>& values) {
    std::vector<Pixel> pixels;
    for (int v : values) pixels.push_back({v, v, v, v});
    return image_of(w, h, pixels);
}

TEST(BoxReduce, BlockMeansWithPartialBlocksAtEitherEnd) {
    struct Case {
        // The factors across and down, then for each direction whether the blocks are anchored at
        // the far end.
        si::BoxFactors factors;
        std::uint32_t width, height;
        std::vector<int> expected;
    };
    // A 5 x 2 image: 0 10 20 30 40 / 100 110 120 130 140.
    std::vector<int> const source = {0, 10, 20, 30, 40, 100, 110, 120, 130, 140};
    // A partial block is divided by the pixels it covers, not by the full block size. In the first
    // case the last column gives (40 + 140) / 2 = 90. Anchored at the far end, the columns group
    // as 1, 2, 2: (0 + 100) / 2 = 50, (10 + 20 + 110 + 120) / 4 = 65, (30 + 40 + 130 + 140) / 4 =
    // 85.
    Case const cases[] = {
        // Blocks of two columns, the last one partial: (0+10+100+110)/4 = 55, ...
        {{2, 2, false, false}, 3, 1, {55, 75, 90}},
        // Anchored at the far end, the partial block comes first.
        {{2, 2, true, false}, 3, 1, {50, 65, 85}},
        {{1, 2, false, false}, 5, 1, {50, 60, 70, 80, 90}},
        {{5, 1, false, false}, 1, 2, {20, 120}},
        // (0 + 10 + 20 + 100 + 110 + 120) / 6 = 60, rounded to the nearest.
        {{3, 2, false, false}, 2, 1, {60, 85}},
    };
    for (auto const& c : cases) {
        // Built anew for each case, because box_reduce shrinks the image it is given.
        auto image = grey_image(5, 2, source);
        si::box_reduce(image, c.factors);
        ASSERT_EQ(image.width(), c.width);
        ASSERT_EQ(image.height(), c.height);
        EXPECT_EQ(channel_of(image, 0), c.expected) << c.factors.x << "x" << c.factors.y;
        EXPECT_EQ(channel_of(image, 3), c.expected);
    }
}

TEST(BoxReduce, InPlaceMatchesAFreshComputation) {
    auto image = random_image(37, 23, 5);
    // The expected sums need the original pixels, which the reduction overwrites.
    auto const copy = pixels_of(image);
    si::box_reduce(image, {4, 3, true, true});
    // Sizes round up, so a partial block still gives a pixel: 37 / 4 makes 10 and 23 / 3 makes 8.
    ASSERT_EQ(image.width(), 10u);
    ASSERT_EQ(image.height(), 8u);
    // Output (9, 7) is the last full block: columns 33..36, rows 21..22 shifted by the partial
    // blocks at the start (37 = 1 + 9 * 4, 23 = 2 + 7 * 3).
    for (int c = 0; c < 4; ++c) {
        int sum = 0;
        // Output column 9 starts at 1 + 8 * 4 = 33 and output row 7 at 2 + 6 * 3 = 20, so the
        // block is 4 by 3 pixels.
        for (int y = 20; y < 23; ++y)
            for (int x = 33; x < 37; ++x) sum += copy[static_cast<std::size_t>(y * 37 + x)][c];
        // Adding half of the 12 pixels before the division rounds the mean to the nearest value.
        EXPECT_EQ(image.pixel(9, 7)[c], (sum + 6) / 12);
    }
}

// What the resampler makes of a turned view equals what it makes of a turned copy, bit for bit.
TEST(LanczosResample, TurnedViewEqualsATurnedCopy) {
    auto const source = random_image(11, 7, 9);
    for (int turn : {90, 270}) {
        // Turned from a rebuilt copy, as the view below needs the source as it was.
        auto const turned = si::rotate_image(image_of(11, 7, pixels_of(source)), turn);
        // The turned image is 7 x 11. The sizes cover no change, narrower but taller, wider but
        // shorter, and a change of height alone.
        for (auto [w, h] : {std::pair{7u, 11u}, {3u, 20u}, {15u, 4u}, {7u, 5u}}) {
            auto const expected = pixels_of(si::resize_lanczos3(turned, w, h));
            si::RgbaImage out(w, h);
            std::uint32_t y = 0;
            // Takes finished rows one at a time. The counter places them from the top, so the
            // comparison also fails if rows arrive out of order.
            auto const sink = [&](const std::uint8_t* row) -> zv::Result<void> {
                std::memcpy(out.row(y++), row, out.stride());
                return {};
            };
            ASSERT_TRUE(si::resample_lanczos3({&source, turn, 0, 0}, w, h, sink));
            EXPECT_EQ(pixels_of(out), expected) << turn << " to " << w << "x" << h;
        }
    }
}

// A photograph-like picture: smooth paper shading, noise and a red ring with strokes.
si::RgbaImage photo(std::uint32_t w, std::uint32_t h) {
    si::RgbaImage image(w, h);
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 3.0);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            double const shade = 225 + 20 * std::sin(x * 0.004) * std::cos(y * 0.005);
            double const d = std::hypot(x - w * 0.5, y - h * 0.5);
            // The ring lies within 0.03 h of radius 0.35 h: for a height of 900, between 288 and
            // 342 pixels from the centre. Inside 0.3 h, integer division cuts the plane into 23 x
            // 31 tiles, and one in five along a row is inked.
            bool const ink =
                std::abs(d - h * 0.35) < h * 0.03 || (d < h * 0.3 && (x / 23 + y / 31) % 5 == 0);
            double const rgb[3] = {ink ? 190.0 : shade, ink ? 40.0 : shade - 4,
                                   ink ? 50.0 : shade - 10};
            auto* p = image.pixel(x, y);
            // The clamp has to come before the cast: noise can push a value outside 0 to 255, and
            // converting such a double to a byte is undefined.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::clamp(rgb[c] + noise(gen), 0.0, 255.0));
            p[3] = 255;
        }
    }
    return image;
}

TEST(SealPipeline, PreShrunkPhotoStaysWithinTwoLevelsOfTheDirectFilter) {
    auto const source = photo(1200, 900);
    for (int rotate : {0, 90, 180, 270}) {
        for (si::PixelSize target : {si::PixelSize{94, 60}, {60, 60}, {40, 94}}) {
            si::CropOptions options;
            options.rect = {0, 0, 1200, 900};
            options.rotate = rotate;
            auto const plan = si::plan_render(1200, 900, options, target);
            // Without a pre-shrink in the plan, the comparison below would say nothing about its
            // error.
            ASSERT_TRUE(plan.reduce.reduces());

            // The direct way: turn, clean, one Lanczos filter over the whole crop.
            auto direct = si::rotate_image(image_of(1200, 900, pixels_of(source)), rotate);
            // Cleaning precedes the filter here, at full size, and uses default settings, as the
            // options given to render_seal do.
            si::clean_and_recolour(direct, {});
            auto const expected =
                pixels_of(si::resize_lanczos3(direct, target.width, target.height));
            auto const got = pixels_of(
                si::render_seal(image_of(1200, 900, pixels_of(source)), options, target).image);
            ASSERT_EQ(got.size(), expected.size());
            // The largest difference over all pixels and channels, alpha included. A mean would
            // hide a single bad pixel.
            int worst = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::abs(got[i][c] - expected[i][c]));
            EXPECT_LE(worst, 2) << "rotate " << rotate << " to " << target.width << "x"
                                << target.height;
        }
    }
}

TEST(SealPipeline, SmallReductionsAreNotPreShrunk) {
    si::CropOptions options;
    options.rect = {0, 0, 4000, 3000};
    // 4000 x 3000 to 40 mm (945 px): 4.2 and 3.2 times, the Lanczos filter alone.
    EXPECT_FALSE(si::plan_render(4000, 3000, options, {945, 945}).reduce.reduces());
    // Turned, the 3000 side becomes the width, so the ratios swap to 3.2 and 4.2, still too small
    // for a pre-shrink.
    options.rotate = 90;
    EXPECT_FALSE(si::plan_render(4000, 3000, options, {945, 945}).reduce.reduces());
}

TEST(SealPipeline, WorkFollowsTheOutputNotTheInput) {
    si::CropOptions wide;
    wide.rect = {0, 0, 1'000'000, 134};
    auto const strip = si::plan_render(1'000'000, 134, wide, {94, 19984});
    // The factor leaves at least six source pixels per output pixel for the Lanczos filter:
    // 1,000,000 / 564 gives 1773. The height grows from 134 to 19984, so it is not reduced.
    EXPECT_EQ(strip.reduce.x, 1'000'000u / (94 * 6));
    EXPECT_EQ(strip.reduce.y, 1u);
    EXPECT_LT(strip.work, si::kMaxRenderWork / 4);

    si::CropOptions turned;
    turned.rect = {0, 0, 16384, 8192};
    turned.rotate = 90;
    auto const big = si::plan_render(16384, 8192, turned, {945, 945});
    // 16384 / 5670 gives 2. Reduction factors belong to the stored axes, before the turn, so x is
    // measured against the output height.
    EXPECT_EQ(big.reduce.x, 16384u / (945 * 6));  // the stored width becomes the height
    EXPECT_EQ(big.reduce.y, 1u);                  // 8192 is less than 12 times 945
    EXPECT_LT(big.work, si::kMaxRenderWork / 2);

    // The largest size the page offers (200 mm) from an ordinary photograph is within budget;
    // a 20000 x 6000 pixel print is not, whatever the source.
    si::CropOptions photo_crop;
    photo_crop.rect = {0, 0, 6000, 4000};
    EXPECT_LT(si::plan_render(6000, 4000, photo_crop, {4724, 4724}).work, si::kMaxRenderWork);
    si::CropOptions tiny;
    tiny.rect = {0, 0, 10, 10};
    // The output alone is 120 million pixels, so even a source of 10 x 10 goes over the budget.
    EXPECT_GT(si::plan_render(10, 10, tiny, {20000, 6000}).work, si::kMaxRenderWork);
}

TEST(SealCropFiles, WorkBeyondTheBudgetIsRefusedBeforeDecoding) {
    zv::test::TempDir dir;
    {
        // The file is closed before the crop opens it, which also flushes what stdio still holds.
        std::FILE* f = std::fopen((dir.path() / "small.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(si::encode_png(image_of(10, 10, std::vector<Pixel>(100, {9, 9, 9, 255})), f));
        std::fclose(f);
    }
    si::CropOptions options;
    options.rect = {0, 0, 10, 10};
    auto const target = dir.path() / "final" / "1.png";
    auto refused = si::produce_seal_png(dir.path() / "small.png", options, {20000, 6000}, target);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 400u);
    EXPECT_EQ(refused.error().message, "打印尺寸过大");
    // Not even the directory for the result may exist: the refusal comes before anything is
    // written.
    EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
}

TEST(SealCropFiles, AHugeBlankStripCropsToItsPrintSize) {
    zv::test::TempDir dir;
    std::string const png = zv::test::blank_png(1'000'000, 134);
    // The premise of the test: a file of under 20,000 bytes stands for 134 million pixels, about
    // 536 MB at four bytes each.
    ASSERT_LT(png.size(), 20'000u);
    { std::ofstream(dir.path() / "strip.png", std::ios::binary) << png; }
    si::CropOptions options;
    options.rect = {0, 0, 1'000'000, 134};
    // With no waiting time, a share that does not fit at once fails the crop instead of delaying
    // it.
    si::PixelBudget budget(1024ull * 1024 * 1024, std::chrono::milliseconds(0));
    auto const target = dir.path() / "1.png";
    auto made =
        si::produce_seal_png(dir.path() / "strip.png", options, {94, 19984}, target, budget);
    ASSERT_TRUE(made) << made.error().message;
    // The crop must have given back its whole share by the time it returns.
    EXPECT_EQ(budget.in_use(), 0u);
    auto image = si::decode_image_file(target);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width(), 94u);
    EXPECT_EQ(image->height(), 19984u);
    EXPECT_EQ(image->pixel(50, 10000)[3], 0);  // white paper: transparent
}

TEST(PixelBudget, ReservesWaitsAndGivesUp) {
    // The reservation of 60 stays alive through the next request: 60 + 50 is over 100, so that
    // request waits its 50 ms and fails.
    si::PixelBudget budget(100, std::chrono::milliseconds(50));
    auto first = budget.reserve(60);
    ASSERT_TRUE(first);
    EXPECT_EQ(budget.in_use(), 60u);

    // No room for 50 more: the wait ends with the refusal.
    auto refused = budget.reserve(50);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "同时处理的图片过多，请稍后重试");

    // A share above the capacity waits for the whole budget.
    si::PixelBudget roomy(100, std::chrono::seconds(10));
    // An optional, so the other thread can end the reservation at a chosen moment with reset.
    std::optional<si::PixelBudget::Reservation> held;
    auto seventy = roomy.reserve(70);
    ASSERT_TRUE(seventy);
    held.emplace(std::move(*seventy));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        held.reset();
    });
    // The request for 1000 is cut to the capacity of 100, which is free once the 70 are returned
    // after about 30 ms, well within the ten seconds. in_use then reads 100, not 1000.
    auto whole = roomy.reserve(1000);
    // Joined before the assertion: a failed ASSERT returns from the test, and destroying a
    // joinable thread ends the program.
    release.join();
    ASSERT_TRUE(whole);
    EXPECT_EQ(roomy.in_use(), 100u);
}

TEST(PixelBudget, ACropWaitingTooLongIsA500) {
    zv::test::TempDir dir;
    { std::ofstream(dir.path() / "a.png", std::ios::binary) << zv::test::blank_png(100, 100); }
    si::PixelBudget budget(1000, std::chrono::milliseconds(20));
    // Holds the whole budget until the test ends, so the crop finds no room and gives up after 20
    // ms.
    auto const taken = budget.reserve(1000);
    ASSERT_TRUE(taken);
    si::CropOptions options;
    options.rect = {0, 0, 100, 100};
    auto r =
        si::produce_seal_png(dir.path() / "a.png", options, {94, 94}, dir.path() / "1.png", budget);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().status, 500u);
    // The budget's own message follows the decoding prefix. The status is 500 rather than 400,
    // because the image itself is not at fault.
    EXPECT_EQ(r.error().message, "解码图片失败: 同时处理的图片过多，请稍后重试");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "1.png"));
}

// A baseline JPEG of a gradient, made here.
std::string gradient_jpeg() {
    constexpr unsigned kSide = 64;
    std::vector<unsigned char> rgb(kSide * kSide * 3);
    for (unsigned i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 7 % 251);
    // Null and zero make jpeg_mem_dest allocate the buffer itself; it belongs to this function
    // afterwards.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < kSide) {
        // A row is 64 * 3 = 192 bytes. The library advances next_scanline as it takes rows, which
        // is what ends the loop.
        JSAMPROW row = &rgb[cinfo.next_scanline * kSide * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied after jpeg_finish_compress, which flushes the last bytes and sets the final buffer
    // and size, and before the buffer is freed.
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

TEST(ImageDecode, ScanDataCutShortBeforeItsEndMarkerIsDamaged) {
    std::string const whole = gradient_jpeg();
    // The whole file must decode, so that the failures below come from the damage.
    ASSERT_TRUE(si::decode_jpeg(whole));
    auto const scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    // Half of the entropy-coded data, then the end-of-image marker.
    std::size_t const data_start = scan + 2 + 12;
    // With the end marker put back, the file still looks finished, and just the missing scan data
    // gives it away. libjpeg treats this as a warning and fills in the rest, so decode_jpeg has to
    // turn the warning into an error.
    std::string const cut =
        whole.substr(0, data_start + (whole.size() - data_start) / 2) + "\xFF\xD9";
    auto image = si::decode_jpeg(cut);
    ASSERT_FALSE(image);
    EXPECT_NE(image.error().find("Corrupt JPEG data"), std::string::npos) << image.error();

    // Stray bytes before a marker are corrupt data too.
    std::string padded = whole;
    // Placed between the last header segment and the scan marker, where libjpeg would skip the two
    // bytes with a warning.
    padded.insert(scan, "\x12\x34");
    EXPECT_FALSE(si::decode_jpeg(padded));
}

}  // namespace
