#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "services/seal_image/decode.h"
#include "services/seal_image/png_encode.h"
#include "services/seal_image/process_seal_image.h"
#include "support/file_bytes.h"
#include "support/image_test_pixels.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;
namespace si = zv::services::seal_image;

const fs::path kImages = fs::path(ZV_FIXTURES_DIR) / "images";

std::size_t entries_in(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SealPngWrite, RoundTripsAndReplacesTheTargetWhole) {
    TempDir dir;
    auto const target = dir.path() / "7.png";
    { std::ofstream(target) << "old content"; }

    auto const image = image_of(3, 1, {{1, 2, 3, 4}, {250, 0, 128, 255}, {0, 0, 0, 0}});
    ASSERT_TRUE(si::write_png_atomically(image, target));
    auto decoded = si::decode_png(read_file(target));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(pixels_of(*decoded), pixels_of(image));
    EXPECT_EQ(entries_in(dir.path()), 1u) << "no temporary file is left behind";
}

TEST(SealPngWrite, AFolderThatIsMissingWritesNothing) {
    TempDir dir;
    auto const image = image_of(1, 1, {{1, 2, 3, 4}});
    auto written = si::write_png_atomically(image, dir.path() / "missing" / "1.png");
    EXPECT_FALSE(written);
    EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST(SealPngWrite, AFailedCropLeavesThePreviousFinalImage) {
    TempDir dir;
    auto const target = dir.path() / "final" / "3.png";
    fs::create_directories(target.parent_path());
    { std::ofstream(target) << "previous crop"; }

    si::CropOptions options;
    options.rect = {0, 0, 10, 10};
    for (auto const* source : {"huge.png", "truncated.png", "truncated.jpg", "missing.png"}) {
        auto result = si::produce_seal_png(kImages / source, options, {94, 94}, target);
        ASSERT_FALSE(result) << source;
        EXPECT_EQ(result.error().status, 500u);
        EXPECT_TRUE(result.error().message.starts_with("解码图片失败: ")) << result.error().message;
        EXPECT_EQ(read_file(target), "previous crop") << source;
        EXPECT_EQ(entries_in(target.parent_path()), 1u) << source;
    }

    auto made = si::produce_seal_png(kImages / "quad.png", options, {4, 2}, target);
    ASSERT_TRUE(made) << made.error().message;
    EXPECT_EQ(*made, (si::CropRect{0, 0, 4, 2}));
    auto decoded = si::decode_png(read_file(target));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 4u);
}

}  // namespace
}  // namespace zv::test
