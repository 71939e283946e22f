/*
 * Drives the login and status routes over HTTP and compares status codes, headers and bodies,
 * often as exact text. Each test starts its own server, which has no password until the test
 * stores one. A login is checked against the stored setting and yields a token, and the tests then
 * look at what follows from it: the cookie, access to guarded paths, or the rewritten setting.
 */
#include <gtest/gtest.h>

#include "support/test_server.h"
#include "util/password.h"

namespace zv::test {
namespace {

TEST(Login, WithoutPasswordAnyPasswordGetsAToken) {
    TestServer server;
    auto const res = server.post("/api/auth/login", {{"password", "whatever"}});
    ASSERT_EQ(res.status, 200u);
    auto const body = res.json();
    EXPECT_EQ(body["code"], 0);
    EXPECT_EQ(body["data"]["expires_in"], 43200);
    EXPECT_EQ(body["data"]["token"].get<std::string>().size(), 36u);
    // Comparing raw text pins the key order, which parsed JSON would hide. It stops at the opening
    // quote of the token, since that differs at each login.
    EXPECT_TRUE(res.body.starts_with(R"({"code":0,"data":{"expires_in":43200,"token":")"));
}

TEST(Login, WrongPasswordIs400AndRightOneSetsTheUploadsCookie) {
    TestServer server;
    server.set_password("s3cret");
    // Ten characters are the algorithm name with both its dollar signs; the rest of a hash varies
    // with its salt.
    EXPECT_EQ(server.setting("access_password").substr(0, 10), "$argon2id$");

    auto const wrong = server.post("/api/auth/login", {{"password", "s3cret "}});  // no trimming
    EXPECT_EQ(wrong.status, 400u);
    EXPECT_EQ(wrong.body, R"({"code":400,"data":null,"message":"密码错误"})");

    auto const right = server.post("/api/auth/login", {{"password", "s3cret"}});
    ASSERT_EQ(right.status, 200u);
    std::string const token = right.json()["data"]["token"];
    // Path limits the cookie to the uploads tree and HttpOnly hides it from page scripts. Max-Age
    // equals the expires_in of the answer, 12 * 3600 = 43200 seconds, so cookie and token end
    // together.
    EXPECT_EQ(right.header("Set-Cookie"), "corvath_token=" + token +
                                              "; Path=/uploads; HttpOnly; SameSite=Strict; "
                                              "Max-Age=43200");
}

TEST(Login, TwoLoginsGiveTwoLiveTokens) {
    TestServer server;
    server.set_password("pw");
    auto const first = server.login("pw");
    auto const second = server.login("pw");
    EXPECT_NE(first, second);
    // No route has this path, so 404 means the guard let the request through; a dead token would
    // give 401. Both are tried after the second login, which must not retire the first token.
    EXPECT_EQ(server.get("/api/x", first).status, 404u);
    EXPECT_EQ(server.get("/api/x", second).status, 404u);
}

TEST(Login, PlainTextPasswordOfAnEarlierVersionLogsInAndIsHashed) {
    TestServer server;
    server.set_setting("access_password", "legacy pw");
    // A mere prefix of the stored text must fail, and a failed login must leave the setting as it
    // was.
    EXPECT_EQ(server.post("/api/auth/login", {{"password", "legacy"}}).status, 400u);
    EXPECT_EQ(server.setting("access_password"), "legacy pw");

    EXPECT_EQ(server.post("/api/auth/login", {{"password", "legacy pw"}}).status, 200u);
    std::string const stored = server.setting("access_password");
    EXPECT_TRUE(is_password_hash(stored));
    EXPECT_TRUE(verify_password(stored, "legacy pw"));
    // This login is checked against the hash, no longer against the plain text.
    EXPECT_EQ(server.post("/api/auth/login", {{"password", "legacy pw"}}).status, 200u);
}

TEST(Login, StatusTellsWhetherAPasswordIsSet) {
    TestServer server;
    EXPECT_EQ(server.get("/api/auth/status").body,
              R"({"code":0,"data":{"password_required":false},"message":"ok"})");
    // A single blank counts as a password; trimmed to nothing, it would read as none set.
    server.set_password(" ");
    EXPECT_EQ(server.get("/api/auth/status").body,
              R"({"code":0,"data":{"password_required":true},"message":"ok"})");
}

TEST(Login, BodiesThatDoNotFitAreRefusedByTheFramework) {
    TestServer server;
    constexpr char kReader[] = "Failed to deserialize the JSON body into the target type: ";
    constexpr char kParser[] = "Failed to parse the request body as JSON: ";
    struct Case {
        std::string content_type;
        std::string body;
        unsigned status;
        std::string text;
    };
    // The rows follow the order of the checks: content type (415), JSON syntax (400), then shape
    // (422). Columns count from 1 and name the last byte read: in {"password":1} the brace is 1,
    // the quoted key 2 to 11, the colon 12 and the integer 13. An empty body stops at column 0.
    for (auto const& c : std::initializer_list<Case>{
             {"text/plain", R"({"password":"x"})", 415,
              "Expected request with `Content-Type: application/json`"},
             {"", R"({"password":"x"})", 415,
              "Expected request with `Content-Type: application/json`"},
             {"application/json", "", 400,
              std::string(kParser) + "EOF while parsing a value at line 1 column 0"},
             {"application/json", "{password}", 400,
              std::string(kParser) + "key must be a string at line 1 column 2"},
             {"application/json", "{}", 422,
              std::string(kReader) + "missing field `password` at line 1 column 2"},
             {"application/json; charset=utf-8", R"({"password":1})", 422,
              std::string(kReader) +
                  "invalid type: integer `1`, expected a string at line 1 column 13"},
             {"application/json", R"("x")", 422,
              std::string(kReader) +
                  "invalid type: string \"x\", expected struct LoginBody at line 1 column 3"},
         }) {
        Headers headers;
        if (!c.content_type.empty()) headers.emplace_back("Content-Type", c.content_type);
        auto const res = server.request("POST", "/api/auth/login", c.body, headers);
        EXPECT_EQ(res.status, c.status) << c.body;
        EXPECT_EQ(res.body, c.text) << c.body;
        EXPECT_EQ(res.header("Content-Type"), "text/plain; charset=utf-8") << c.body;
    }
}

}  // namespace
}  // namespace zv::test
