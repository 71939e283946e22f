// Seal crops whose cost a tiny file could make unbounded: the answer follows the print size,
// and work beyond the crop's budget is refused before the image is decoded.

#include <gtest/gtest.h>

#include "api/upload_test_support.h"
#include "support/blank_png.h"

namespace {

using namespace zv::test;

std::int64_t upload(TestServer& server, const std::string& bytes) {
    auto r = post_form(server, "/api/seals", {{"kind", "official"}, {"file", bytes, "s.png"}});
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.json()["data"]["id"].get<std::int64_t>();
}

HttpResult crop(TestServer& server, std::int64_t id, const Json& body) {
    return server.post("/api/seals/" + std::to_string(id) + "/crop", body);
}

TEST(SealCropBounds, AHugeTurnedImageInATinyFileCropsToItsPrintSize) {
    TestServer server;
    std::string const png = blank_png(16384, 8192);
    ASSERT_LT(png.size(), 40'000u);
    auto const id = upload(server, png);
    auto r = crop(server, id, {{"x", 0}, {"y", 0}, {"w", 16384}, {"h", 8192}, {"rotate", 90}});
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.json()["data"]["width_px"], 945);
    EXPECT_EQ(r.json()["data"]["height_px"], 945);
    auto const row =
        query_rows(server, "SELECT crop_json FROM seals WHERE id = " + std::to_string(id))[0];
    EXPECT_EQ(row["crop_json"], R"({"color_mode":"original","h":8192,"remove_bg":true,"rotate":90,)"
                                R"("threshold":245,"w":16384,"x":0,"y":0})");
}

TEST(SealCropBounds, WorkBeyondTheBudgetIsRefusedAndWritesNothing) {
    TestServer server;
    auto const id = upload(server, blank_png(64, 64));
    auto const before =
        query_rows(server, "SELECT * FROM seals WHERE id = " + std::to_string(id))[0];
    // 847 x 254 mm is 20008 x 6000 pixels: within the size limits, far beyond the work.
    auto r = crop(
        server, id,
        {{"x", 0}, {"y", 0}, {"w", 64}, {"h", 64}, {"print_w_mm", 846.7}, {"print_h_mm", 254}});
    EXPECT_EQ(r.status, 400u);
    EXPECT_EQ(r.json()["message"], "打印尺寸过大");
    EXPECT_EQ(query_rows(server, "SELECT * FROM seals WHERE id = " + std::to_string(id))[0],
              before);
    EXPECT_FALSE(std::filesystem::exists(uploads_of(server) / "seals" / "final"));
}

}  // namespace
