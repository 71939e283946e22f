/*
 * Checks which files the server hands out under /uploads and which paths it refuses. The fixture
 * lays out real files, a file beside the uploads folder and symbolic links that lead out of it,
 * then the tests request them by plain, percent-encoded and dotted paths. Whether a path is served
 * depends on where it finally resolves, not on how it is spelled. A last test runs without the
 * fixture, so that it sets up no uploads folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/file_bytes.h"
#include "support/test_server.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

class Uploads : public ::testing::Test {
protected:
    // outside.png lies in the data directory, one level above uploads. Both links lead there:
    // link.png names the file itself, while `up` names the directory, so logos/up/outside.png
    // resolves to the same file.
    void SetUp() override {
        uploads = server.data_dir() / "uploads";
        write_file(uploads / "seals/final/3.png", "png-bytes");
        write_file(uploads / "logos/1-x.webp", "webp-bytes");
        write_file(uploads / "logos/X.PNG", "upper");
        write_file(server.data_dir() / "outside.png", "secret");
        fs::create_symlink(server.data_dir() / "outside.png", uploads / "logos/link.png");
        fs::create_directory_symlink(server.data_dir(), uploads / "logos/up");
    }
    TestServer server;
    fs::path uploads;
};

TEST_F(Uploads, ServesStoredFilesWithTheirTypeAndNoCache) {
    struct Case {
        std::string path;
        std::string type;
        std::string body;
    };
    // The second case encodes its slashes as %2F, and they must act as separators after decoding.
    // The type follows the extension regardless of case, so X.PNG is image/png, while .webp gets
    // the generic application/octet-stream.
    for (auto const& c : std::initializer_list<Case>{
             {"/uploads/seals/final/3.png", "image/png", "png-bytes"},
             {"/uploads/seals%2Ffinal%2F3.png", "image/png", "png-bytes"},
             {"/uploads/logos/X.PNG", "image/png", "upper"},
             {"/uploads/logos/1-x.webp", "application/octet-stream", "webp-bytes"},
             {"/uploads/logos/../logos/X.PNG", "image/png", "upper"},  // stays inside
         }) {
        auto const res = server.get(c.path);
        EXPECT_EQ(res.status, 200u) << c.path;
        EXPECT_EQ(res.header("Content-Type"), c.type) << c.path;
        EXPECT_EQ(res.header("Cache-Control"), "no-cache") << c.path;
        EXPECT_EQ(res.header("X-Content-Type-Options"), "nosniff") << c.path;
        EXPECT_EQ(res.body, c.body) << c.path;
    }
}

TEST_F(Uploads, EveryWayOutIs403AndEveryDeadEnd404) {
    // Must be an absolute path. substr(1) below drops its leading slash because the %2F in front
    // already supplies one.
    std::string const outside = (server.data_dir() / "outside.png").string();
    struct Case {
        std::string path;
        unsigned status;
    };
    // The last case decodes to a name with a zero byte after X.PNG, a file that exists. Cutting
    // the name at that byte would serve the file, so 404 shows that the full name was used.
    for (auto const& c : std::initializer_list<Case>{
             {"/uploads/../outside.png", 403},
             {"/uploads/..%2Foutside.png", 403},
             {"/uploads/%2E%2E%2Fcorvath.db", 403},
             {"/uploads/%2F" + outside.substr(1), 403},  // an absolute path
             {"/uploads/" + outside, 403},               // "//" makes it absolute too
             {"/uploads/logos/link.png", 403},           // a link to a file outside
             {"/uploads/logos/up/outside.png", 403},     // a link to a folder outside
             {"/uploads/logos", 404},                    // a folder
             {"/uploads/logos/missing.png", 404},
             {"/uploads/nothing/x.png", 404},
             {"/uploads/../missing.png", 404},  // nothing to resolve: absent before outside
             {"/uploads/logos/X.PNG%00.txt", 404},
         }) {
        auto const res = server.get(c.path);
        EXPECT_EQ(res.status, c.status) << c.path;
        // Refusals carry neither a body nor a type, so the status is all the client gets.
        EXPECT_EQ(res.body, "") << c.path;
        EXPECT_EQ(res.header("Content-Type"), "") << c.path;
    }
}

// A plain TEST, not TEST_F: the fixture's SetUp would create the folder whose absence is the point
// here.
TEST(UploadsWithoutFolder, AnswersBare404) {
    TestServer server;
    auto const res = server.get("/uploads/logos/a.png");
    EXPECT_EQ(res.status, 404u);
    EXPECT_EQ(res.body, "");
}

}  // namespace
}  // namespace zv::test
