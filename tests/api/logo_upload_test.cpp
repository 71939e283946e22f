#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "api/upload_test_support.h"
#include "support/image_test_pixels.h"

namespace zv::test {
namespace {

std::int64_t make_company(TestServer& server, const std::string& name) {
    exec_sql(server, "INSERT INTO companies (name) VALUES (?)", {name});
    return query_rows(server, "SELECT id FROM companies ORDER BY id DESC LIMIT 1")[0]["id"]
        .get<std::int64_t>();
}

std::string logo_path_of(TestServer& server, std::int64_t id) {
    return query_rows(
        server, "SELECT logo_path FROM companies WHERE id = " + std::to_string(id))[0]["logo_path"];
}

std::string logo_url(std::int64_t id) {
    return "/api/companies/" + std::to_string(id) + "/logo";
}

const std::string kPng = png_bytes(filled(3, 3, {1, 2, 3, 255}));

TEST(LogoUploadApi, StoresANewFileAndRemovesTheCompanysPreviousOne) {
    TestServer server;
    auto const id = make_company(server, "甲");
    auto r = post_form(server, logo_url(id), {{"note", "ignored"}, {"file", kPng, "LOGO.PNG"}});
    ASSERT_EQ(r.status, 200u) << r.body;
    auto const data = r.json()["data"];
    std::string const first = data["logo_path"];
    std::regex const shape(
        "logos/" + std::to_string(id) +
        "-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png");
    EXPECT_TRUE(std::regex_match(first, shape)) << first;
    EXPECT_EQ(data, (Json{{"id", id},
                          {"logo_path", first},
                          {"size", kPng.size()},
                          {"url", "/uploads/" + first}}));
    EXPECT_EQ(read_file(uploads_of(server) / first), kPng);
    EXPECT_EQ(logo_path_of(server, id), first);

    // Two file parts: the second is stored; the first logo file goes.
    r = post_form(server, logo_url(id), {{"file", kPng, "a.png"}, {"file", "GIF89a..", "b.gif"}});
    ASSERT_EQ(r.status, 200u) << r.body;
    std::string const second = r.json()["data"]["logo_path"];
    EXPECT_TRUE(second.ends_with(".gif"));
    EXPECT_EQ(r.json()["data"]["size"], 8);
    EXPECT_EQ(logo_path_of(server, id), second);
    EXPECT_FALSE(std::filesystem::exists(uploads_of(server) / first));
    EXPECT_EQ(files_in(uploads_of(server) / "logos"), 1u);
}

TEST(LogoUploadApi, APreviousPathThatIsNotThisCompanysLogoSurvives) {
    TestServer server;
    auto const mine = make_company(server, "甲");
    auto const other = make_company(server, "乙");
    auto r = post_form(server, logo_url(other), {{"file", kPng, "o.png"}});
    ASSERT_EQ(r.status, 200u) << r.body;
    std::string const others_logo = r.json()["data"]["logo_path"];

    auto const outside = server.data_dir() / "outside.png";
    write_file(outside, kPng);
    auto const elsewhere = server.data_dir().parent_path() /
                           ("zv-logo-elsewhere-" + std::to_string(::getpid()) + ".png");
    write_file(elsewhere, kPng);
    auto const in_uploads =
        uploads_of(server) / "seals" / "raw" / (std::to_string(mine) + "-x.png");
    write_file(in_uploads, kPng);

    for (auto const& previous :
         {others_logo, std::string("../outside.png"), elsewhere.string(),
          std::string("logos/../seals/raw/") + std::to_string(mine) + "-x.png"}) {
        exec_sql(server, "UPDATE companies SET logo_path = ? WHERE id = " + std::to_string(mine),
                 {previous});
        r = post_form(server, logo_url(mine), {{"file", kPng, "m.png"}});
        ASSERT_EQ(r.status, 200u) << r.body;
        EXPECT_NE(logo_path_of(server, mine), previous);
    }
    EXPECT_TRUE(std::filesystem::exists(uploads_of(server) / others_logo));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(elsewhere));
    EXPECT_TRUE(std::filesystem::exists(in_uploads));
    std::filesystem::remove(elsewhere);
}

TEST(LogoUploadApi, Refusals) {
    TestServer server;
    auto const id = make_company(server, "甲");
    struct Case {
        const char* what;
        std::vector<FormField> fields;
        const char* message;
    };
    Case const cases[] = {
        {"no file part", {{"name", "x"}}, "缺少 file 字段"},
        {"no file name", {{"file", kPng}}, "仅支持 png/jpg/jpeg/webp/gif/bmp 格式"},
        {"no dot", {{"file", kPng, "logo"}}, "仅支持 png/jpg/jpeg/webp/gif/bmp 格式"},
        {"tiff", {{"file", "II*\0", "a.tiff"}}, "仅支持 png/jpg/jpeg/webp/gif/bmp 格式"},
        {"empty first part", {{"file", "", "a.png"}, {"file", kPng, "b.png"}}, "文件为空"},
        {"short webp",
         {{"file", std::string("RIFF\0\0\0\0WEB", 11), "a.webp"}},
         "文件内容与扩展名不符（魔数校验失败）"},
        {"bmp bytes named png",
         {{"file", "BM....", "a.png"}},
         "文件内容与扩展名不符（魔数校验失败）"},
        {"over 10 MiB",
         {{"file", "BM" + std::string(10'485'759, 'x'), "a.bmp"}},
         "文件不能超过 10MB"},
    };
    for (auto const& c : cases) {
        auto r = post_form(server, logo_url(id), c.fields);
        EXPECT_EQ(r.status, 400u) << c.what;
        EXPECT_EQ(r.json()["message"], c.message) << c.what;
    }
    EXPECT_EQ(files_in(uploads_of(server) / "logos"), 0u);
    EXPECT_EQ(logo_path_of(server, id), "");

    // An unknown company is refused whatever the body holds.
    auto r = server.request("POST", logo_url(id + 100), "not a form at all", multipart_headers());
    EXPECT_EQ(r.status, 404u);
    EXPECT_EQ(r.json()["message"], "公司不存在");
}

}  // namespace
}  // namespace zv::test
