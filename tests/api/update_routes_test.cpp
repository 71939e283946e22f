// The update routes against a real server and a test update service, both on loopback.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/platform_test_env.h"
#include "support/test_server.h"
#include "support/update_service.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// Where the server looks for the manifest below the configured address. Tests that serve it
// elsewhere would get a failed check.
constexpr char kManifestPath[] = "/update/manifest.json";

// Each test gets its own server and update service, so settings, downloads and request counts
// don't carry over from one to the next.
struct UpdateRoutes : ::testing::Test {
    TestServer server;
    UpdateService service;

    // The address is stored with leading spaces and two trailing slashes on purpose. The server
    // has to clean it up, or its requests would not reach the manifest path.
    void SetUp() override { server.set_setting("update_url", "  " + service.base_url() + "//"); }

    [[nodiscard]] fs::path updates() const { return server.data_dir() / "updates"; }
};

// Builds the envelope of a successful answer. Tests compare it with the parsed body, so the order
// of keys plays no part.
[[nodiscard]] Json ok(const Json& data) {
    return {{"code", 0}, {"data", data}, {"message", "ok"}};
}

// The envelope's `code` repeats the HTTP status, and `data` is null.
[[nodiscard]] Json refused(unsigned status, const std::string& message) {
    return {{"code", status}, {"data", nullptr}, {"message", message}};
}

TEST_F(UpdateRoutes, CheckAndManifest) {
    // The manifest leaves out `force` and `released_at` and adds an unknown field `x`, to show
    // what each route does with such input.
    std::string const manifest =
        R"({"version":"v0.1.42","changelog":"fixes","packages":{"green":{"size":3}},"x":1})";
    service.serve(kManifestPath, {.body = manifest});

    auto const check = server.get("/api/update/check");
    EXPECT_EQ(check.status, 200u);
    // The missing fields get the defaults false and empty text, and `x` is dropped. The leading
    // `v` does not disturb the comparison with 0.1.41, but stays in `latest_version`.
    EXPECT_EQ(check.json(), ok({{"changelog", "fixes"},
                                {"current_version", "0.1.41"},
                                {"force", false},
                                {"has_update", true},
                                {"latest_version", "v0.1.42"},
                                {"packages", {{"green", {{"size", 3}}}}},
                                {"released_at", ""}}));
    auto const whole = server.get("/api/update/manifest");
    EXPECT_EQ(whole.status, 200u);
    // This route passes the manifest on whole, including `x`.
    EXPECT_EQ(whole.json(), ok(Json::parse(manifest)));
}

TEST_F(UpdateRoutes, FailuresAnswerInTheEnvelope) {
    service.serve(kManifestPath, {.body = "", .status = 503});
    auto const busy = server.get("/api/update/check");
    // A failure of the update service reaches the client as 400; the service's own 503 appears
    // only in the message.
    EXPECT_EQ(busy.status, 400u);
    EXPECT_EQ(busy.json(), refused(400, "更新服务返回 HTTP 503 Service Unavailable"));

    server.set_setting("update_url", "ftp://127.0.0.1");
    EXPECT_EQ(server.get("/api/update/manifest").json(),
              refused(400, "更新服务地址必须以 http:// 或 https:// 开头"));

    // Nothing is expected to listen on port 1, so the connection fails at once. The text after the
    // prefix depends on the system and is not compared.
    server.set_setting("update_url", "http://127.0.0.1:1");
    auto const unreachable = server.get("/api/update/check").json();
    EXPECT_TRUE(
        unreachable["message"].get<std::string>().starts_with("NETWORK_ERROR: 无法连接更新服务: "))
        << unreachable;
}

TEST_F(UpdateRoutes, DownloadWithProgressThenApplyTheInstaller) {
    auto const marker = server.data_dir() / "installer-ran";
    // The installer is a shell script that leaves a marker file, so the test can see that it
    // really ran. The single quotes keep a path with spaces in one piece.
    std::string const installer = "#!/bin/sh\necho ran > '" + marker.string() + "'\n";
    service.serve("/files/setup.exe", {.body = installer});
    // The digest in the manifest is computed from the very bytes served, which is what lets the
    // download report `verified`.
    service.serve(kManifestPath,
                  {.body = manifest_with_package("0.1.42", "setup", service.url("/files/setup.exe"),
                                                 sha256_hex(installer))});

    EXPECT_EQ(server.get("/api/update/progress?package=setup").json(), ok({{"downloaded", 0},
                                                                           {"message", ""},
                                                                           {"package", "setup"},
                                                                           {"percent", 0},
                                                                           {"status", "idle"},
                                                                           {"total", 0}}));
    // Apply is refused until the package has been downloaded.
    EXPECT_EQ(server.post("/api/update/apply", {{"package", "setup"}}).json(),
              refused(400, "请先下载更新包"));

    auto const download = server.post("/api/update/download", {{"package", "setup"}});
    EXPECT_EQ(download.status, 200u);
    auto const size = static_cast<std::int64_t>(installer.size());
    EXPECT_EQ(download.json(), ok({{"package", "setup"},
                                   {"path", (updates() / "setup.exe").string()},
                                   {"sha256", sha256_hex(installer)},
                                   {"size", size},
                                   {"verified", true}}));
    // The download request returns only when the file is complete, so progress already reads
    // `done` with 100 percent. The extra `other` parameter is ignored.
    EXPECT_EQ(server.get("/api/update/progress?package=setup&other=1").json(),
              ok({{"downloaded", size},
                  {"message", "下载完成"},
                  {"package", "setup"},
                  {"percent", 100},
                  {"status", "done"},
                  {"total", size}}));

    auto const apply = server.post("/api/update/apply", {{"package", "setup"}});
    EXPECT_EQ(apply.json(),
              ok({{"hint", "安装程序已启动，请按提示完成安装；完成后软件将使用新版本。"},
                  {"mode", "setup"}}));
    // The answer says only that the installer was started. It runs on its own, so the marker may
    // appear later and has to be waited for.
    EXPECT_TRUE(wait_until([&] { return fs::exists(marker); }));
}

TEST_F(UpdateRoutes, PortableApplyNeedsADownloadOfThisRun) {
    fs::create_directories(updates());
    // A file with the right name in the right place is not enough: the server goes by the
    // downloads it made itself since it started.
    write_file(updates() / "green.zip", "from an earlier run");
    EXPECT_EQ(server.post("/api/update/apply", {{"package", "green"}}).json(),
              refused(400, "请先下载更新包"));
    EXPECT_EQ(server.post("/api/update/apply", {{"package", "blue"}}).json(),
              refused(400, "package 只能是 green 或 setup"));
    // No helper was prepared, so both refusals came before apply touched the disk.
    EXPECT_FALSE(fs::exists(updates() / "helper"));
}

TEST_F(UpdateRoutes, RequestsWithoutAPackageAreRejectedByTheFramework) {
    auto const no_body = server.post("/api/update/download", Json::object());
    EXPECT_EQ(no_body.status, 422u);
    // A missing field gives 422 in a body but 400 in a query string, both as the framework's text
    // and not in the envelope.
    EXPECT_TRUE(no_body.body.find("missing field `package`") != std::string::npos) << no_body.body;
    auto const no_query = server.get("/api/update/progress");
    EXPECT_EQ(no_query.status, 400u);
    EXPECT_EQ(no_query.body, "Failed to deserialize query string: missing field `package`");
    // Progress accepts an unknown package name and calls it idle, whereas apply refuses one.
    EXPECT_EQ(server.get("/api/update/progress?package=purple").json()["data"]["status"], "idle");
    // None of these requests made the server fetch the manifest.
    EXPECT_EQ(service.requests(kManifestPath), 0u);
}

TEST_F(UpdateRoutes, DownloadAndApplyAreGuardedWhileAPasswordIsSet) {
    server.set_password("pw");
    EXPECT_EQ(server.post("/api/update/download", {{"package", "green"}}).status, 401u);
    EXPECT_EQ(server.post("/api/update/apply", {{"package", "green"}}).status, 401u);
    // Progress and check stay open without a login; only the routes that act on a package are
    // guarded.
    EXPECT_EQ(server.get("/api/update/progress?package=green").status, 200u);
    // The offered version equals the running one, so there is no update. The manifest also lists
    // no packages, which leads to the 404 once the login lets the download through.
    service.serve(kManifestPath, {.body = R"({"version":"0.1.41"})"});
    EXPECT_EQ(server.get("/api/update/check").json()["data"]["has_update"], false);
    auto const auth = server.login("pw");
    EXPECT_EQ(server.post("/api/update/download", {{"package", "green"}}, auth).json(),
              refused(404, "清单中未提供 green 更新包"));
}

}  // namespace
}  // namespace zv::test
