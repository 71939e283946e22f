/*
 * Posts multipart forms to the seal upload route and checks what is stored and what is refused.
 * Accepted uploads are followed from the answer to the listed row and on to the file under the
 * uploads directory. Refused ones must leave neither a row nor a file, so those tests count both
 * or look into the raw directory at the end. The cases in a table share one server, and each
 * refusal is checked by its exact message or its leading words.
 */
#include <gtest/gtest.h>

#include <regex>

#include "api/upload_test_support.h"
#include "support/image_test_pixels.h"

namespace zv::test {
namespace {

std::string small_png() {
    return png_bytes(filled(2, 2, {200, 0, 0, 255}));
}

// Finds the row through the list endpoint instead of SQL, because url and raw_url are built for
// the answer. If the id is missing, the failure is recorded and a null Json returned, so the
// caller's checks fail too.
Json seal_row(TestServer& server, std::int64_t id) {
    auto const list = server.get("/api/seals").json()["data"];
    for (auto const& row : list)
        if (row["id"] == id) return row;
    ADD_FAILURE() << "seal " << id << " not listed";
    return {};
}

TEST(SealUploadApi, KindDefaultsAndFieldsInAnyOrder) {
    TestServer server;
    struct Case {
        std::vector<FormField> fields;
        const char* kind;
        const char* name;
        double w, h;
        std::int64_t company_id;
    };
    auto const file = FormField{"file", small_png(), "Stamp.PNG"};
    // A blank kind becomes other, and a repeated field takes its last value, so official followed
    // by customs gives customs. Kinds are matched by exact case: Official is kept as written but
    // gets the general name and the 40 by 40 size. Names are trimmed, and an empty one falls back
    // to the kind's default. For company_id, " 7 " is read as 7 and abc as 0.
    Case const cases[] = {
        {{{"kind", "  "}, file}, "other", "印章", 40, 40, 0},
        {{file, {"kind", "signature"}}, "signature", "手写签名", 40, 14, 0},
        {{{"kind", "Official"}, file, {"company_id", " 7 "}}, "Official", "印章", 40, 40, 7},
        {{{"name", " 我的章 "}, {"kind", "declaration"}, file, {"company_id", "abc"}},
         "declaration",
         "我的章",
         50,
         36,
         0},
        {{file, {"kind", "official"}, {"kind", "customs"}, {"name", ""}},
         "customs",
         "单证业务章",
         50,
         30,
         0},
    };
    // The stored name is a random version 4 UUID, which fixes the 4 in the third group and limits
    // the first digit of the fourth to 8, 9, a or b. The upload was called Stamp.PNG, so the
    // pattern also shows that the extension is put in lower case.
    std::regex const raw_path(
        "seals/raw/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
        "[0-9a-f]{12}\\.png");
    for (auto const& c : cases) {
        auto r = post_form(server, "/api/seals", c.fields);
        ASSERT_EQ(r.status, 200u) << r.body;
        auto const data = r.json()["data"];
        EXPECT_EQ(data["kind"], c.kind);
        EXPECT_EQ(data["name"], c.name);

        auto const row = seal_row(server, data["id"].get<std::int64_t>());
        EXPECT_EQ(row["kind"], c.kind);
        EXPECT_EQ(row["print_w_mm"], c.w) << c.kind;
        EXPECT_EQ(row["print_h_mm"], c.h) << c.kind;
        EXPECT_EQ(row["company_id"], c.company_id);
        EXPECT_EQ(row["enabled"], 1);
        EXPECT_EQ(row["crop_json"], "");
        std::string const path = row["source_path"];
        EXPECT_TRUE(std::regex_match(path, raw_path)) << path;
        // Until a seal is cropped its final image is the raw file, so both paths and both urls
        // agree.
        EXPECT_EQ(row["image_path"], path);
        EXPECT_EQ(row["url"], "/uploads/" + path);
        EXPECT_EQ(row["raw_url"], row["url"]);
        EXPECT_EQ(data["raw_url"], row["url"]);
        // The file must hold the very bytes that were sent, with no new encoding on the way.
        EXPECT_EQ(read_file(uploads_of(server) / path), small_png());
    }
}

TEST(SealUploadApi, ExtensionIsAfterTheLastDot) {
    TestServer server;
    // The content begins with the JPEG signature because it is checked against the extension. Of
    // stamp.tar.JPG, the part after the last dot counts, and it is stored as jpg.
    auto r = post_form(server, "/api/seals", {{"file", "\xFF\xD8\xFF\xE0 jpeg", "stamp.tar.JPG"}});
    ASSERT_EQ(r.status, 200u) << r.body;
    std::string const raw_url = r.json()["data"]["raw_url"];
    EXPECT_TRUE(raw_url.ends_with(".jpg")) << raw_url;
}

TEST(SealUploadApi, BadUploadsAreRefusedAndLeaveNothing) {
    TestServer server;
    std::string const png = small_png();
    // Zero bytes fill a real PNG up to 10 * 1024 * 1024 = 10485760 bytes. The signature at the
    // front stays intact, so size is all that separates this upload from the one with an extra
    // byte.
    std::string const ten_mib_png = png + std::string(10'485'760 - png.size(), '\0');
    struct Case {
        const char* what;
        std::vector<FormField> fields;
        const char* message;
    };
    // The short webp needs its explicit length of 11, since a plain C string would end at the
    // first zero byte; it stops one byte before the signature is complete. In the case with two
    // files the empty first one decides, and the good second one does not rescue the request.
    Case const cases[] = {
        {"no file part", {{"kind", "official"}}, "缺少 file 字段"},
        {"no dot", {{"file", png, "stamp"}}, "文件名缺少扩展名"},
        {"trailing dot", {{"file", png, "stamp."}}, "仅支持 png/jpg/jpeg/webp 格式"},
        {"gif", {{"file", "GIF89a....", "a.gif"}}, "仅支持 png/jpg/jpeg/webp 格式"},
        {"png named jpg", {{"file", png, "a.jpg"}}, "文件内容与扩展名不符（魔数校验失败）"},
        {"short webp",
         {{"file", std::string("RIFF\0\0\0\0WEB", 11), "a.webp"}},
         "文件内容与扩展名不符（魔数校验失败）"},
        {"empty file before a good one",
         {{"file", "", "a.png"}, {"file", png, "b.png"}},
         "文件为空"},
        {"one byte over 10 MiB", {{"file", ten_mib_png + "x", "big.png"}}, "文件不能超过 10MB"},
    };
    for (auto const& c : cases) {
        auto r = post_form(server, "/api/seals", c.fields);
        EXPECT_EQ(r.status, 400u) << c.what;
        EXPECT_EQ(r.json()["message"], c.message) << c.what;
        EXPECT_EQ(r.json()["code"], 400) << c.what;
    }
    EXPECT_EQ(files_in(uploads_of(server) / "seals" / "raw"), 0u);
    EXPECT_EQ(server.get("/api/seals").json()["data"].size(), 0u);

    // Exactly 10 MiB with the other fields fits the route's body allowance.
    auto r = post_form(server, "/api/seals",
                       {{"kind", "official"}, {"file", ten_mib_png, "big.png"}, {"name", "大"}});
    EXPECT_EQ(r.status, 200u) << r.body.substr(0, 200);
    EXPECT_EQ(files_in(uploads_of(server) / "seals" / "raw"), 1u);
}

TEST(SealUploadApi, MalformedMultipartBodies) {
    TestServer server;
    // Without a boundary the body cannot be split into parts. The answer is plain text instead of
    // the usual JSON, so the body is compared as it is.
    auto no_boundary =
        server.request("POST", "/api/seals", multipart_body({{"file", "x", "a.png"}}),
                       {{"Content-Type", "multipart/form-data"}});
    EXPECT_EQ(no_boundary.status, 400u);
    EXPECT_EQ(no_boundary.body, "Invalid `boundary` for `multipart/form-data` request");

    std::string const whole =
        multipart_body({{"kind", "official"}, {"file", small_png(), "a.png"}});
    // Cutting 40 bytes off the end removes the closing boundary, so the file part never finishes
    // and the error is about reading the file.
    auto in_file = server.request("POST", "/api/seals", whole.substr(0, whole.size() - 40),
                                  multipart_headers());
    EXPECT_EQ(in_file.status, 400u);
    EXPECT_TRUE(in_file.json()["message"].get<std::string>().starts_with("读取文件失败: "))
        << in_file.body;

    // Counted from the start of official, 12 bytes are its eight letters and four bytes of what
    // follows. The body thus ends inside the delimiter after the kind field, before a file part
    // begins, and gets the other message.
    auto between = server.request(
        "POST", "/api/seals", whole.substr(0, whole.find("official") + 12), multipart_headers());
    EXPECT_EQ(between.status, 400u);
    EXPECT_TRUE(between.json()["message"].get<std::string>().starts_with("读取上传数据失败: "))
        << between.body;
    EXPECT_EQ(files_in(uploads_of(server) / "seals" / "raw"), 0u);
}

}  // namespace
}  // namespace zv::test
