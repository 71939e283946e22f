// The whole route table against the list kept in tests/fixtures/routes.txt, so that a route
// cannot appear, vanish or change its access or limits unnoticed.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "api/route_table.h"

namespace zv::test {
using namespace zv::api;
namespace {

// "METHOD path access body-limit runs-on", one row a line, in table order; runs-on is inline,
// short (a read on the I/O thread, guard included), worker, or lane (threads of the route's
// own).
std::string listing(const http::RouteTable& routes) {
    std::string out;
    for (auto const& route : routes) {
        out += route.method + " " + route.path + " ";
        out += route.access == http::Access::Public ? "public" : "login";
        out += ' ';
        out += std::to_string(route.body_limit);
        out += ' ';
        out += route.inline_handler ? "inline"
               : route.short_read   ? "short"
               : route.lane         ? "lane"
                                    : "worker";
        out += "\n";
    }
    return out;
}

std::string read_fixture(const std::string& name) {
    std::ifstream in(std::string(ZV_FIXTURES_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RouteListing, TheTableIsTheListedOne) {
    AppState state;
    state.config = std::make_shared<ServerConfig>("/nonexistent-data", 0);
    auto const options = build_server_options(state);
    EXPECT_EQ(listing(options.routes), read_fixture("routes.txt"));
}

}  // namespace
}  // namespace zv::test
