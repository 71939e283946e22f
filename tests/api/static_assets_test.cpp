/*
 * Checks the web interface built into the program, first through the asset table and then over
 * HTTP. The table tests look entries up by path and compare addresses to show that the same entry
 * is returned. The handler tests take their expected bodies from that table, so they follow the
 * interface when its content changes. Together they fix the routing rule: a known path gives its
 * file, a path starting with `/api` that no route serves gives an empty 404, and other paths give
 * the page.
 */
#include "api/static_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/brand_icon.h"
#include "support/test_server.h"

namespace zv::test {
namespace {

using api::embedded_asset;
using api::web_asset_table;

// Passes the size explicitly, so images with zero bytes in them are copied whole.
std::string bytes_of(const api::WebAsset& asset) {
    return {reinterpret_cast<const char*>(asset.data.data()), asset.data.size()};
}

// Finds the script by the start and end of its path, so the middle part may change without
// touching the tests. Returns an empty string if no entry fits.
std::string main_script_path() {
    for (auto const& asset : web_asset_table()) {
        std::string const path(asset.path);
        if (path.starts_with("assets/index-") && path.ends_with(".js")) return path;
    }
    return {};
}

TEST(WebAssets, TableIsSortedByPathAndHoldsTheInterface) {
    auto const table = web_asset_table();
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](auto const& a, auto const& b) { return a.path < b.path; }));
    for (auto const* path : {"index.html", "favicon.ico", "brand/icon-32.png",
                             "brand/login-slide-1.jpg", "brand/login-slide-2.jpg"})
        EXPECT_NE(embedded_asset(path), nullptr) << path;
    EXPECT_FALSE(main_script_path().empty());
    auto const* page = embedded_asset("index.html");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->last_modified.has_value());
    EXPECT_NE(page->sha256, (std::array<std::uint8_t, 32>{}));
}

TEST(WebAssets, LookupIsExactAndReadsBackslashesAsSlashes) {
    std::string const script = main_script_path();
    std::string backslashed = script;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // Both lookups must give the same pointer, that is the same table entry and not just equal
    // content.
    EXPECT_EQ(embedded_asset(backslashed), embedded_asset(script));
    // Case, a leading slash and a shortened name each make the lookup miss, and a miss is a null
    // pointer. The handler therefore has to strip leading slashes from a request path itself.
    EXPECT_EQ(embedded_asset("Index.html"), nullptr);
    EXPECT_EQ(embedded_asset("/index.html"), nullptr);
    EXPECT_EQ(embedded_asset("index.htm"), nullptr);
    EXPECT_EQ(embedded_asset(""), nullptr);
}

TEST(WebAssets, TrayIconIsTheServedIcon) {
    auto const* icon = embedded_asset("brand/icon-32.png");
    ASSERT_NE(icon, nullptr);
    // Equal addresses show that the tray uses the table's bytes directly, without a second copy of
    // the image.
    EXPECT_EQ(app::brand_icon_png().data(), icon->data.data());
}

TEST(StaticHandler, AnswersFilesThePageOrABare404) {
    TestServer server;
    std::string const page = bytes_of(*embedded_asset("index.html"));
    std::string const script = main_script_path();
    struct Case {
        std::string method;
        std::string path;
        unsigned status;
        std::string type;  // "" for a bare answer
        std::string body;
    };
    std::string const html = "text/html; charset=utf-8";
    // Files are found by the whole path: `/deals/12/favicon.ico` gives the page, not the icon. The
    // 404 goes by the raw start of the path, so `/apiary` falls under it while `//api/unknown`,
    // with its second slash, does not.
    for (auto const& c : std::initializer_list<Case>{
             {"GET", "/", 200, html, page},
             {"GET", "///", 200, html, page},
             {"GET", "/index.html", 200, html, page},
             {"GET", "/" + script, 200, "application/javascript; charset=utf-8",
              bytes_of(*embedded_asset(script))},
             {"GET", "/brand/icon-32.png", 200, "image/png",
              bytes_of(*embedded_asset("brand/icon-32.png"))},
             {"GET", "/favicon.ico", 200, "image/x-icon", bytes_of(*embedded_asset("favicon.ico"))},
             {"GET", "/deals/12/edit", 200, html, page},
             {"GET", "/deals/12/favicon.ico", 200, html, page},
             {"GET", "/Index.html", 200, html, page},
             {"GET", "//api/unknown", 200, html, page},
             {"GET", "/companies?search=x", 200, html, page},
             {"POST", "/deals/new", 200, html, page},
             {"GET", "/api/unknown", 404, "", ""},
             {"GET", "/api", 404, "", ""},
             {"GET", "/apiary", 404, "", ""},
             {"POST", "/api/unknown", 404, "", ""},
         }) {
        auto const res = server.request(c.method, c.path);
        SCOPED_TRACE(c.method + " " + c.path);
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(res.header("Content-Type"), c.type);
        EXPECT_EQ(res.body, c.body);
        // No caching headers are sent, even though the table entries carry a modification time and
        // a digest.
        EXPECT_EQ(res.header("Cache-Control"), "");
        EXPECT_EQ(res.header("ETag"), "");
        EXPECT_EQ(res.header("Last-Modified"), "");
    }
}

TEST(StaticHandler, HeadAnswersTheHeadersWithoutTheBody) {
    TestServer server;
    auto const res = server.request("HEAD", "/brand/icon-32.png");
    EXPECT_EQ(res.status, 200u);
    EXPECT_EQ(res.header("Content-Type"), "image/png");
    // The length is that of the body a GET would return, although none is sent.
    EXPECT_EQ(res.header("Content-Length"),
              std::to_string(embedded_asset("brand/icon-32.png")->data.size()));
    EXPECT_EQ(res.body, "");
}

TEST(StaticHandler, GuardedApiFallbackNeedsALoginButThePageDoesNot) {
    TestServer server;
    server.set_password("pw");
    // The login check comes before the fallback: without a password the same path gives 404.
    EXPECT_EQ(server.get("/api/unknown").status, 401u);
    EXPECT_EQ(server.get("/deals").status, 200u);
}

}  // namespace
}  // namespace zv::test
