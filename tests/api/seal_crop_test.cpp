#include <gtest/gtest.h>

#include <thread>

#include "api/upload_test_support.h"
#include "services/seal_image/decode.h"
#include "services/seal_image/process_seal_image.h"
#include "support/image_test_pixels.h"

namespace zv::test {
namespace {

namespace si = zv::services::seal_image;

constexpr std::uint32_t kSide = 94;  // 4 mm at 600 dpi: a crop of this size is not resampled

// Pixel (x, y): grey level 200 + (x + y) % 56 with alpha 255, so every grey from 200 to 255 and
// the whole threshold ramp appears.
Pixel source_pixel(std::uint32_t x, std::uint32_t y) {
    int const g = 200 + static_cast<int>((x + y) % 56);
    return {g, g, g, 255};
}

si::RgbaImage source_image() {
    std::vector<Pixel> pixels;
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) pixels.push_back(source_pixel(x, y));
    return image_of(kSide, kSide, pixels);
}

std::int64_t upload(TestServer& server, const std::string& bytes, const std::string& name) {
    auto r = post_form(server, "/api/seals", {{"kind", "official"}, {"file", bytes, name}});
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.json()["data"]["id"].get<std::int64_t>();
}

HttpResult crop(TestServer& server, std::int64_t id, const Json& body) {
    return server.post("/api/seals/" + std::to_string(id) + "/crop", body);
}

std::vector<Pixel> final_pixels(TestServer& server, std::int64_t id) {
    auto image = si::decode_png(
        read_file(uploads_of(server) / "seals" / "final" / (std::to_string(id) + ".png")));
    EXPECT_TRUE(image) << image.error();
    return image ? pixels_of(*image) : std::vector<Pixel>{};
}

Json seal_row(TestServer& server, std::int64_t id) {
    return query_rows(server, "SELECT * FROM seals WHERE id = " + std::to_string(id))[0];
}

TEST(SealCropApi, CropAtTargetSizeIsExactWithTurnThresholdAndRed) {
    TestServer server;
    auto const id = upload(server, png_bytes(source_image()), "seal.png");
    auto r = crop(server, id,
                  {{"x", 0},
                   {"y", 0},
                   {"w", kSide},
                   {"h", kSide},
                   {"rotate", -90},
                   {"color_mode", "RED"},
                   {"print_w_mm", 4},
                   {"print_h_mm", 2}});
    ASSERT_EQ(r.status, 200u) << r.body;
    std::string const url = "/uploads/seals/final/" + std::to_string(id) + ".png";
    EXPECT_EQ(r.json()["data"], (Json{{"height_px", 94},
                                      {"id", id},
                                      {"print_h_mm", 4.0},
                                      {"print_w_mm", 4.0},
                                      {"url", url},
                                      {"width_px", 94}}));

    // A quarter turn counter-clockwise: output (x, y) comes from source (w - 1 - y, x).
    std::vector<Pixel> expected;
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            int const g = source_pixel(kSide - 1 - y, x)[0];
            int const alpha = g >= 245 ? 0 : g >= 233 ? (245 - g) * 255 / 13 : 255;
            expected.push_back({196, 0, 0, alpha});
        }
    }
    EXPECT_EQ(final_pixels(server, id), expected);

    auto const row = seal_row(server, id);
    EXPECT_EQ(row["image_path"], "seals/final/" + std::to_string(id) + ".png");
    EXPECT_EQ(
        row["crop_json"],
        R"({"color_mode":"red","h":94,"remove_bg":true,"rotate":-90,"threshold":245,"w":94,"x":0,"y":0})");
    EXPECT_EQ(row["print_w_mm"], 4.0);
    EXPECT_EQ(row["print_h_mm"], 4.0);
    auto const listed = server.get("/api/seals").json()["data"][0];
    EXPECT_EQ(listed["url"], url);
    EXPECT_NE(listed["raw_url"], url);
}

TEST(SealCropApi, DefaultsClampingAndRecropInPlace) {
    TestServer server;
    auto const id = upload(server, png_bytes(source_image()), "seal.png");
    exec_sql(server, "UPDATE seals SET print_w_mm = 50, print_h_mm = 30");

    // x beyond the image and w = 0: one pixel wide, scaled to the default 40 mm.
    auto r = crop(server, id, {{"x", 500}, {"y", 10}, {"w", 0}, {"h", 1000}});
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.json()["data"]["width_px"], 945);
    EXPECT_EQ(r.json()["data"]["height_px"], 945);
    auto const row = seal_row(server, id);
    EXPECT_EQ(
        row["crop_json"],
        R"({"color_mode":"original","h":84,"remove_bg":true,"rotate":0,"threshold":245,"w":1,"x":93,"y":10})");
    EXPECT_EQ(row["print_w_mm"], 40.0);
    EXPECT_EQ(row["print_h_mm"], 40.0);

    // Cropping again writes the same file; bw without background removal is opaque black.
    r = crop(server, id,
             {{"x", 0},
              {"y", 0},
              {"w", kSide},
              {"h", kSide},
              {"remove_bg", false},
              {"color_mode", "bw"},
              {"threshold", 0},
              {"rotate", 450},
              {"print_w_mm", nullptr},
              {"print_h_mm", 4}});
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.json()["data"]["url"], "/uploads/seals/final/" + std::to_string(id) + ".png");
    EXPECT_EQ(files_in(uploads_of(server) / "seals" / "final"), 1u);
    auto const pixels = final_pixels(server, id);
    ASSERT_EQ(pixels.size(), 945u * 94u);
    for (auto const& p : pixels) ASSERT_EQ(p, (Pixel{0, 0, 0, 255}));
}

TEST(SealCropApi, RefusalsLeaveNoFinalFile) {
    TestServer server;
    auto const final_dir = uploads_of(server) / "seals" / "final";
    auto const good = upload(server, png_bytes(source_image()), "seal.png");
    Json const whole{{"x", 0}, {"y", 0}, {"w", kSide}, {"h", kSide}};

    auto missing = crop(server, 4242, whole);
    EXPECT_EQ(missing.status, 404u);
    EXPECT_EQ(missing.json()["message"], "印章不存在");

    for (auto const& [w_mm, h_mm] : {std::pair{1e6, 40.0}, {40.0, 1e300}, {900.0, 900.0}}) {
        Json body = whole;
        body["print_w_mm"] = w_mm;
        body["print_h_mm"] = h_mm;
        auto r = crop(server, good, body);
        EXPECT_EQ(r.status, 400u) << w_mm << " x " << h_mm;
        EXPECT_EQ(r.json()["message"], "打印尺寸过大");
    }

    // A huge image in a tiny file, and a truncated one, under the seal's own extension.
    auto const fixtures = std::filesystem::path(ZV_FIXTURES_DIR) / "images";
    for (auto const* name : {"huge.png", "truncated.png", "huge.jpg", "huge.webp"}) {
        auto const ext = std::string(name).substr(std::string(name).rfind('.'));
        auto const id = upload(server, read_file(fixtures / name), std::string("x") + ext);
        auto r = crop(server, id, whole);
        EXPECT_EQ(r.status, 500u) << name;
        EXPECT_TRUE(r.json()["message"].get<std::string>().starts_with("解码图片失败: ")) << r.body;
    }

    exec_sql(server, "UPDATE seals SET source_path = '' WHERE id = " + std::to_string(good));
    auto no_raw = crop(server, good, whole);
    EXPECT_EQ(no_raw.status, 400u);
    EXPECT_EQ(no_raw.json()["message"], "原图不存在，请重新上传");
    EXPECT_EQ(files_in(final_dir), 0u);

    // The raw file removed behind the row's back.
    auto const gone = upload(server, png_bytes(source_image()), "seal.png");
    std::filesystem::remove(uploads_of(server) /
                            seal_row(server, gone)["source_path"].get<std::string>());
    EXPECT_EQ(crop(server, gone, whole).status, 500u);
    EXPECT_EQ(files_in(final_dir), 0u);
}

TEST(SealCropApi, BodyOutsideItsTypesIsTheFrameworksRefusal) {
    TestServer server;
    auto const id = upload(server, png_bytes(source_image()), "seal.png");
    Json const cases[] = {
        {{"y", 0}, {"w", 1}, {"h", 1}},                     // x missing
        {{"x", -1}, {"y", 0}, {"w", 1}, {"h", 1}},          // not unsigned
        {{"x", 4294967296}, {"y", 0}, {"w", 1}, {"h", 1}},  // past 32 bits
        {{"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}, {"threshold", 256}},
        {{"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}, {"rotate", 2147483648}},
        {{"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}, {"remove_bg", "yes"}},
        {{"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}, {"print_w_mm", "40"}},
    };
    for (auto const& body : cases) {
        auto r = crop(server, id, body);
        EXPECT_EQ(r.status, 422u) << body.dump();
        EXPECT_TRUE(
            r.body.starts_with("Failed to deserialize the JSON body into the target type: "))
            << r.body;
    }
    EXPECT_EQ(seal_row(server, id)["crop_json"], "");
}

TEST(SealCropApi, ConcurrentCropsOfOneSealLeaveFileAndRowAgreeing) {
    TestServer server;
    auto const id = upload(server, png_bytes(source_image()), "seal.png");
    // Half the crops paint the seal red, half black; whichever runs last must own both the file
    // and the row.
    std::vector<std::thread> workers;
    for (int i = 0; i < 6; ++i) {
        workers.emplace_back([&server, id, i] {
            si::CropOptions options;
            options.rect = {0, 0, kSide, kSide};
            options.remove_bg = false;
            options.color_mode = i % 2 == 0 ? "red" : "bw";
            options.print_w_mm = 4;
            options.print_h_mm = 4;
            auto r = si::process_seal_image(*server.state().db, uploads_of(server), id, options);
            EXPECT_TRUE(r) << r.error().message;
        });
    }
    for (auto& w : workers) w.join();

    auto const settings = Json::parse(seal_row(server, id)["crop_json"].get<std::string>());
    Pixel const ink = settings["color_mode"] == "red" ? Pixel{196, 0, 0, 255} : Pixel{0, 0, 0, 255};
    auto const pixels = final_pixels(server, id);
    ASSERT_EQ(pixels.size(), std::size_t{kSide} * kSide);
    for (auto const& p : pixels) ASSERT_EQ(p, ink);
    EXPECT_EQ(files_in(uploads_of(server) / "seals" / "final"), 1u);
}

}  // namespace
}  // namespace zv::test
