// The update manifest: the service address, the fetch with its limits and the check's data.

#include <gtest/gtest.h>

#include "db/database.h"
#include "db/query.h"
#include "services/update/manifest.h"
#include "support/temp_dir.h"
#include "support/update_service.h"

namespace zv::test {
using namespace zv::services::update;
namespace {

using namespace std::chrono_literals;

constexpr char kManifestPath[] = "/update/manifest.json";

// A port that nothing listens on: bound and released again.
[[nodiscard]] std::string closed_service_url() {
    // Declared outside the block because the port can be read only while the service lives, yet is
    // needed after its destructor has given the port up.
    std::uint16_t port = 0;
    {
        UpdateService service;
        port = service.port();
    }
    return "http://127.0.0.1:" + std::to_string(port);
}

// Can be called on a success too, so the checks below need no separate test for an error first.
[[nodiscard]] std::string error_message(const Result<Json, AppError>& result) {
    return result ? "(no error)" : result.error().message;
}

TEST(UpdateUrl, TrimsBlanksAndTrailingSlashes) {
    auto const builtin = builtin_update_url();
    EXPECT_FALSE(builtin.empty());
    struct Case {
        std::optional<std::string> stored;
        std::string url;
    };
    for (auto const& c : {
             Case{"  https://u.example//  ", "https://u.example"},
             Case{"\u3000http://u.example/a/\t", "http://u.example/a"},
             Case{"https://u.example", "https://u.example"},
             Case{"   ", builtin},
             Case{" /// ", builtin},
             Case{"", builtin},
             Case{std::nullopt, builtin},
         }) {
        EXPECT_EQ(update_url_from(c.stored), c.url) << c.stored.value_or("(none)");
    }
}

TEST(UpdateUrl, ReadsTheStoredTextOnly) {
    TempDir dir;
    auto pool = db::open_database(dir.path());
    ASSERT_TRUE(pool) << pool.error();
    // Takes a connection for one statement and lets go of it on return, before read_update_url
    // needs the pool. An assertion failing in here leaves only the lambda, not the test.
    auto store = [&](const char* sql) {
        auto conn = (*pool)->acquire();
        ASSERT_TRUE(conn);
        ASSERT_TRUE(db::execute(**conn, sql));
    };
    EXPECT_EQ(read_update_url(**pool), builtin_update_url());  // no row
    store("INSERT INTO settings (key, value) VALUES ('update_url', ' http://10.0.0.5:8080/ ')");
    EXPECT_EQ(read_update_url(**pool), "http://10.0.0.5:8080");
    // The column keeps numbers as text; only a blob is a value of another type.
    store("UPDATE settings SET value = X'687474703A2F2F78' WHERE key = 'update_url'");
    // A value of the wrong type is treated like a missing row: the built-in address is used and no
    // error surfaces.
    EXPECT_EQ(read_update_url(**pool), builtin_update_url());
}

TEST(UpdateManifest, OtherSchemesAreRefusedBeforeAnyTraffic) {
    UpdateService service;
    // The first two addresses carry the port of a live service, so a request sent by mistake would
    // be counted there. Capitals in "HTTP" are refused because the scheme is compared by case.
    for (auto const& base : {std::string("ftp://127.0.0.1:") + std::to_string(service.port()),
                             std::string("HTTP://127.0.0.1:") + std::to_string(service.port()),
                             std::string("127.0.0.1"), std::string()}) {
        auto const result = fetch_manifest(base);
        ASSERT_FALSE(result) << base;
        EXPECT_EQ(result.error().status, 400u);
        EXPECT_EQ(result.error().message, "更新服务地址必须以 http:// 或 https:// 开头");
    }
    EXPECT_EQ(service.requests(kManifestPath), 0u);
}

TEST(UpdateManifest, ValidManifestPassesThroughWhole) {
    UpdateService service;
    // The member "extra" means nothing to the check for updates; it is here to show that the fetch
    // hands on members it does not know.
    service.serve(kManifestPath, {.body = R"({"version":"0.2.0","extra":{"kept":[1,2]}})"});
    auto const result = fetch_manifest(service.base_url());
    ASSERT_TRUE(result) << error_message(result);
    EXPECT_EQ(*result, Json::parse(R"({"version":"0.2.0","extra":{"kept":[1,2]}})"));
}

TEST(UpdateManifest, EachFailureHasItsMessage) {
    struct Case {
        const char* name;
        ServedFile file;
        std::string message;  // the beginning of it
    };
    // One byte more than the limit, the counterpart of the test below that sends exactly the
    // limit.
    std::string const large(kMaxManifestBytes + 1, ' ');
    // Valid JSON and tiny in bytes, but 600 arrays deep, so it is the nesting limit and not the
    // size limit that refuses it.
    std::string const deep =
        R"({"version":"1.0.0","x":)" + std::string(600, '[') + std::string(600, ']') + "}";
    // The rows follow the stages of a fetch: the status, the body as JSON, the version member, the
    // limits, a cut body and redirects. A list holding the text "version" is valid JSON but has no
    // such member. The large body is sent with and without a length, since the limit must also
    // hold when nothing is announced. A redirect to another scheme is reported as a network error.
    std::vector<Case> const cases{
        {"503", {.body = "busy", .status = 503}, "更新服务返回 HTTP 503 Service Unavailable"},
        {"404", {.body = "", .status = 404}, "更新服务返回 HTTP 404 Not Found"},
        {"unknown status",
         {.body = "", .status = 599},
         "更新服务返回 HTTP 599 <unknown status code>"},
        {"not JSON", {.body = "<html>"}, "更新清单格式错误: "},
        {"empty", {.body = ""}, "更新清单格式错误: "},
        {"version a number", {.body = R"({"version":2})"}, "更新清单缺少 version 字段"},
        {"no version", {.body = R"({"packages":{}})"}, "更新清单缺少 version 字段"},
        {"a list", {.body = R"(["version"])"}, "更新清单缺少 version 字段"},
        {"over 1 MiB announced", {.body = large}, "更新清单格式错误: "},
        {"over 1 MiB unannounced", {.body = large, .announce_length = false}, "更新清单格式错误: "},
        {"nested too deeply", {.body = deep}, "更新清单格式错误: manifest nested too deeply"},
        {"cut short", {.body = R"({"version":"1.0.0"})", .cut_after = 5}, "更新清单格式错误: "},
        {"redirect to ftp",
         {.body = "", .status = 302, .location = "ftp://127.0.0.1/update/manifest.json"},
         "NETWORK_ERROR: 无法连接更新服务: "},
        {"redirect to file",
         {.body = "", .status = 301, .location = "file:///etc/passwd"},
         "NETWORK_ERROR: 无法连接更新服务: "},
    };
    for (auto const& c : cases) {
        // A new service for each row keeps a response from one case out of the next.
        UpdateService service;
        service.serve(kManifestPath, c.file);
        auto const result = fetch_manifest(service.base_url());
        ASSERT_FALSE(result) << c.name;
        // The status is 400 in every row, whatever the service answered; its own 503 or 404
        // appears only in the message.
        EXPECT_EQ(result.error().status, 400u) << c.name;
        EXPECT_TRUE(result.error().message.starts_with(c.message))
            << c.name << ": " << result.error().message;
    }
}

TEST(UpdateManifest, ExactlyOneMebibyteIsAccepted) {
    UpdateService service;
    std::string body = R"({"version":"1.0.0"})";
    // Blanks after the closing brace are legal JSON, so the padding brings the body to exactly the
    // limit and leaves it valid. Going without a length makes the count of received bytes decide.
    body.resize(kMaxManifestBytes, ' ');
    service.serve(kManifestPath, {.body = body, .announce_length = false});
    EXPECT_TRUE(fetch_manifest(service.base_url()));
}

TEST(UpdateManifest, RedirectsAreFollowedWithinTheLimit) {
    UpdateService service;
    service.serve(kManifestPath,
                  {.body = "", .status = 302, .location = service.url("/elsewhere.json")});
    service.serve("/elsewhere.json", {.body = R"({"version":"0.1.50"})"});
    auto const result = fetch_manifest(service.base_url());
    ASSERT_TRUE(result) << error_message(result);
    EXPECT_EQ(result->at("version"), "0.1.50");

    // This address redirects to itself, so only a limit on the number of redirects can end the
    // request.
    service.serve("/loop", {.body = "", .status = 302, .location = service.url("/loop")});
    // Replaces the earlier redirect, so that the next fetch runs into the loop.
    service.serve(kManifestPath, {.body = "", .status = 302, .location = service.url("/loop")});
    auto const looped = fetch_manifest(service.base_url());
    EXPECT_TRUE(error_message(looped).starts_with("NETWORK_ERROR: 无法连接更新服务: "))
        << error_message(looped);
}

TEST(UpdateManifest, UnreachableServiceIsANetworkError) {
    // The port was released a moment ago, so the connection fails at once and no deadline is
    // involved.
    auto const result = fetch_manifest(closed_service_url());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().status, 400u);
    EXPECT_TRUE(result.error().message.starts_with("NETWORK_ERROR: 无法连接更新服务: "))
        << result.error().message;
}

TEST(UpdateManifest, DeadlineCoversTheWholeRequest) {
    // One deadline for both halves below: it has to end a request that gets no answer as well as
    // one whose body stops midway.
    ClientOptions const quick{.deadline = 300ms};
    {
        UpdateService service;
        service.serve(kManifestPath, {.body = "", .stall_before_head = true});
        auto const start = std::chrono::steady_clock::now();
        auto const result = fetch_manifest(service.base_url(), quick);
        // Far more than the 300 ms asked for, so a slow machine does not fail the test, yet a
        // request that ignored its deadline would.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_TRUE(error_message(result).starts_with("NETWORK_ERROR: 无法连接更新服务: "))
            << error_message(result);
    }
    {
        UpdateService service;
        // Four bytes arrive and then nothing. As the answer had already begun, the failure counts
        // as a broken manifest and not as a network error.
        service.serve(kManifestPath,
                      {.body = R"({"version":"1.0.0"})", .cut_after = 4, .stall_after_cut = true});
        auto const result = fetch_manifest(service.base_url(), quick);
        EXPECT_TRUE(error_message(result).starts_with("更新清单格式错误: "))
            << error_message(result);
    }
}

TEST(UpdateCheck, MembersOfTheManifestAndTheirFallbacks) {
    struct Case {
        const char* manifest;
        Json expected;
    };
    // Starts from the result for a manifest that holds nothing but version "v0.1.42" and
    // overwrites the named members, so each case spells out only its differences.
    auto with = [](Json changes) {
        Json result = {
            {"changelog", ""},    {"current_version", "0.1.41"}, {"force", false},
            {"has_update", true}, {"latest_version", "v0.1.42"}, {"packages", Json::object()},
            {"released_at", ""}};
        result.update(changes);
        return result;
    };
    // A member of the wrong type is replaced by its default and raises no error: "force" as the
    // text "true" gives false, a numeric "released_at" gives "". "packages" is passed on even as a
    // list. The version is reported as written, blanks included, though the comparison ignores
    // them: " 0.2 " reads as 0.2.0 and is newer than 0.1.41.
    for (auto const& c : {
             Case{R"({"version":"v0.1.42"})", with(Json::object())},
             Case{R"({"version":"v0.1.42","force":true,"released_at":"2026-01-02",
                      "changelog":"fixes"})",
                  with({{"force", true}, {"released_at", "2026-01-02"}, {"changelog", "fixes"}})},
             Case{R"({"version":"v0.1.42","force":"true","released_at":5,"changelog":null})",
                  with(Json::object())},
             Case{R"({"version":"v0.1.42","packages":[1,2]})", with({{"packages", {1, 2}}})},
             Case{R"({"version":"v0.1.42","packages":{"green":{"url":"http://x","size":5}}})",
                  with({{"packages", {{"green", {{"url", "http://x"}, {"size", 5}}}}}})},
             Case{R"({"version":"0.1.41"})",
                  with({{"latest_version", "0.1.41"}, {"has_update", false}})},
             Case{R"({"version":" 0.2 "})",
                  with({{"latest_version", " 0.2 "}, {"has_update", true}})},
         }) {
        EXPECT_EQ(check_result(Json::parse(c.manifest)), c.expected) << c.manifest;
    }
}

}  // namespace
}  // namespace zv::test
