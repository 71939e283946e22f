/*
 * Checks how the router picks a route for a method and path, without a server or a request. One
 * fixed table feeds a parameterized test: a row is one lookup with the kind of match it must give,
 * and the kind decides what else is compared, the pattern and parameters of a found route or the
 * Allow header of a refused method. A second test builds its own routes to check the access level
 * a match reports. The handlers are never run, since the tests stop at the match.
 */
#include <gtest/gtest.h>

#include "http/router.h"

namespace zv::test {
using namespace zv::http;
namespace {

Reply unused(Context&) {
    return bare(200);
}

// Rows below depend on which routes are absent as much as on those present: /api/products/import
// has POST alone, so GET on it is refused with Allow "POST" although /api/products/:id would take
// it. Adding a method to a path here changes the Allow strings expected below.
RouteTable table() {
    RouteTable routes;
    for (auto const& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"GET", "/api/health"},
             {"GET", "/api/deals"},
             {"POST", "/api/deals"},
             {"GET", "/api/deals/:id"},
             {"PUT", "/api/deals/:id"},
             {"GET", "/api/sequences/next/:type"},
             {"PUT", "/api/sequences/:type/start"},
             {"GET", "/api/documents/:id"},
             {"DELETE", "/api/documents/:id"},
             {"GET", "/api/documents/:id/docx"},
             {"GET", "/api/history/:field"},
             {"POST", "/api/auth/login"},
             {"POST", "/api/products/import"},
             {"GET", "/api/products/:id"},
             {"GET", "/api/tree/fixed/deeper"},
             {"GET", "/api/tree/:branch/leaf"},
             {"GET", "/uploads/*path"},
         }) {
        routes.push_back({.method = method, .path = path, .handler = unused});
    }
    return routes;
}

struct MatchCase {
    std::string method;
    std::string path;
    RouteMatch::Kind kind;
    std::string route;  // Found: the pattern; MethodNotAllowed: the Allow header
    // Compared for Found rows alone. The values are the decoded ones, not the text as it stands in
    // the path.
    PathParams params;
};

class RouterMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RouterMatch, Matches) {
    Router const router(table());
    auto const& c = GetParam();
    auto const m = router.match(c.method, c.path);
    // A wrong kind ends the case here, because the kind decides which other fields are read:
    // m.route is followed just for a Found match. NotFound rows check nothing past this line.
    ASSERT_EQ(m.kind, c.kind) << c.method << " " << c.path;
    if (m.kind == RouteMatch::Kind::Found) {
        EXPECT_EQ(m.route->path, c.route);
        EXPECT_EQ(m.params, c.params);
    }
    if (m.kind == RouteMatch::Kind::MethodNotAllowed) {
        // HEAD is listed along with GET, whose route answers it: the table has GET and DELETE for
        // /api/documents/:id, and the header reads GET,HEAD,DELETE. The whole string is compared,
        // so the order and the lack of spaces count.
        EXPECT_EQ(m.allow, c.route);
    }
}

using K = RouteMatch::Kind;
// Percent-decoding does not split segments: a%20b%2Fc is one segment and yields "a b/c". A
// wildcard value is otherwise passed on as it came, so ..%2F..%2F arrives as ../../ and
// /uploads//etc/passwd as /etc/passwd with its leading slash; a handler that builds a file path
// from it must allow for both. A wildcard needs at least one character, hence NotFound for
// /uploads/. Methods are case-sensitive, so "get" is refused on a path that has GET.
INSTANTIATE_TEST_SUITE_P(
    Table, RouterMatch,
    ::testing::Values(
        MatchCase{"GET", "/api/health", K::Found, "/api/health", {}},
        MatchCase{"GET", "/api/deals/42", K::Found, "/api/deals/:id", {{"id", "42"}}},
        // A fixed segment wins over a parameter in the same place...
        MatchCase{"GET",
                  "/api/sequences/next/start",
                  K::Found,
                  "/api/sequences/next/:type",
                  {{"type", "start"}}},
        MatchCase{"PUT",
                  "/api/sequences/DECL/start",
                  K::Found,
                  "/api/sequences/:type/start",
                  {{"type", "DECL"}}},
        // The path decides before the method: a fixed segment that leads to a route holds
        // even when only the parameter's route takes the method.
        MatchCase{"PUT", "/api/sequences/next/start", K::MethodNotAllowed, "GET,HEAD", {}},
        MatchCase{"GET", "/api/products/import", K::MethodNotAllowed, "POST", {}},
        MatchCase{"GET", "/api/products/7", K::Found, "/api/products/:id", {{"id", "7"}}},
        // A dead end behind the fixed segment (no route ends there) falls back to the parameter.
        MatchCase{"GET",
                  "/api/tree/fixed/leaf",
                  K::Found,
                  "/api/tree/:branch/leaf",
                  {{"branch", "fixed"}}},
        MatchCase{"GET", "/api/sequences/next", K::NotFound, "", {}},
        MatchCase{
            "GET", "/api/documents/7/docx", K::Found, "/api/documents/:id/docx", {{"id", "7"}}},
        MatchCase{"GET", "/api/documents/7", K::Found, "/api/documents/:id", {{"id", "7"}}},
        MatchCase{
            "GET", "/api/history/a%20b%2Fc", K::Found, "/api/history/:field", {{"field", "a b/c"}}},
        MatchCase{"GET",
                  "/uploads/seals/final/3.png",
                  K::Found,
                  "/uploads/*path",
                  {{"path", "seals/final/3.png"}}},
        MatchCase{"GET",
                  "/uploads/..%2F..%2Fcorvath.db",
                  K::Found,
                  "/uploads/*path",
                  {{"path", "../../corvath.db"}}},
        MatchCase{
            "GET", "/uploads//etc/passwd", K::Found, "/uploads/*path", {{"path", "/etc/passwd"}}},
        MatchCase{"GET", "/uploads/", K::NotFound, "", {}},
        MatchCase{"GET", "/uploads", K::NotFound, "", {}},
        // Trailing slashes, empty and encoded fixed segments match nothing.
        MatchCase{"GET", "/api/deals/", K::NotFound, "", {}},
        MatchCase{"GET", "/api/health/", K::NotFound, "", {}},
        MatchCase{"GET", "//api/health", K::NotFound, "", {}},
        MatchCase{"GET", "/api/he%61lth", K::NotFound, "", {}},
        MatchCase{"GET", "*", K::NotFound, "", {}}, MatchCase{"GET", "/", K::NotFound, "", {}},
        // HEAD is answered by the GET route.
        MatchCase{"HEAD", "/api/health", K::Found, "/api/health", {}},
        // Another method on a known path names the path's methods.
        MatchCase{"DELETE", "/api/health", K::MethodNotAllowed, "GET,HEAD", {}},
        MatchCase{"POST", "/api/documents/7", K::MethodNotAllowed, "GET,HEAD,DELETE", {}},
        MatchCase{"DELETE", "/api/deals", K::MethodNotAllowed, "GET,HEAD,POST", {}},
        MatchCase{"HEAD", "/api/auth/login", K::MethodNotAllowed, "POST", {}},
        MatchCase{"get", "/api/health", K::MethodNotAllowed, "GET,HEAD", {}}));

TEST(RouterAccess, FoundAndRefusedPathsReportTheirAccess) {
    RouteTable routes;
    routes.push_back(
        {.method = "GET", .path = "/open", .handler = unused, .access = Access::Public});
    routes.push_back(
        {.method = "GET", .path = "/mixed", .handler = unused, .access = Access::Public});
    // No access is given here, and the POST row below expects Login: a route needs a login unless
    // it asks to be public.
    routes.push_back({.method = "POST", .path = "/mixed", .handler = unused});
    routes.push_back({.method = "GET", .path = "/closed", .handler = unused});
    Router const router(std::move(routes));
    struct Case {
        const char* method;
        const char* path;
        RouteMatch::Kind kind;
        Access access;
    };
    // For DELETE on /mixed, the path has a Public GET and a Login POST, so the refusal reports
    // Login. On /open the one route is Public, and so is the refusal.
    for (auto const& c : {
             Case{"GET", "/open", K::Found, Access::Public},
             Case{"DELETE", "/open", K::MethodNotAllowed, Access::Public},
             Case{"GET", "/mixed", K::Found, Access::Public},
             Case{"POST", "/mixed", K::Found, Access::Login},
             // A refusal is public only when every route of the path is.
             Case{"DELETE", "/mixed", K::MethodNotAllowed, Access::Login},
             Case{"GET", "/closed", K::Found, Access::Login},
         }) {
        auto const m = router.match(c.method, c.path);
        EXPECT_EQ(m.kind, c.kind) << c.method << " " << c.path;
        // Refused methods report an access too, because the server's guard is given the match and
        // runs before the 405 goes out.
        EXPECT_EQ(m.access, c.access) << c.method << " " << c.path;
    }
}

}  // namespace
}  // namespace zv::test
