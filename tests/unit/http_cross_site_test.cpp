/*
 * Checks which requests are refused as coming from another site, judged by method, Host and
 * Origin. Two rules work together: the Host must be a name this server may go by, whatever the
 * method, and a changing request that carries an Origin must have one that matches the Host. Each
 * row builds a bare request with only those headers.
 */
#include <gtest/gtest.h>

#include "http/cross_site.h"

namespace zv::test {
using namespace zv::http;
namespace {

TEST(CrossSite, RefusesForeignOriginsAndReboundNames) {
    struct Case {
        std::string method;
        std::string host;    // "" for no Host header
        std::string origin;  // "" for no Origin header
        bool refused;
    };
    // GET and HEAD pass with a foreign Origin, but their Host is still checked. For other methods
    // the port is part of the match, so an Origin on port 8080 is refused for a Host on 17890. An
    // absent Origin passes, whereas the literal "null" does not. Without a Host a GET passes, but
    // a POST with an Origin has nothing to match and is refused.
    for (auto const& c : std::initializer_list<Case>{
             {"POST", "127.0.0.1:17890", "", false},
             {"POST", "127.0.0.1:17890", "http://127.0.0.1:17890", false},
             {"POST", "localhost:17890", "HTTP://LOCALHOST:17890", false},
             {"POST", "192.168.1.5:17890", "http://192.168.1.5:17890", false},
             {"PUT", "127.0.0.1:17890", "http://evil.example", true},
             {"DELETE", "127.0.0.1:17890", "http://127.0.0.1:8080", true},
             {"POST", "127.0.0.1:17890", "null", true},
             {"POST", "127.0.0.1", "http://127.0.0.1", false},
             {"POST", "127.0.0.1", "https://127.0.0.1", true},  // port 443 is another server
             {"GET", "127.0.0.1:17890", "http://evil.example", false},
             {"HEAD", "127.0.0.1:17890", "null", false},
             // Host names: IP literals, localhost and this machine's own name only.
             {"GET", "evil.example:17890", "", true},
             {"GET", "app.localhost:17890", "", false},
             {"GET", "[::1]:17890", "", false},
             {"GET", "[::1", "", true},
             {"GET", "workstation:17890", "", false},
             {"GET", "WorkStation.local:17890", "", false},
             {"GET", "workstation.evil:17890", "", true},
             {"GET", "127.0.0.1:notaport", "", true},
             {"GET", "", "", false},
             {"POST", "", "http://127.0.0.1", true},
         }) {
        Request request;
        request.method = c.method;
        if (!c.host.empty()) request.headers.emplace_back("Host", c.host);
        if (!c.origin.empty()) request.headers.emplace_back("Origin", c.origin);
        // The second argument is the machine's own name; it is accepted alone or with ".local", in
        // either case, but not as the first label of another domain.
        EXPECT_EQ(is_cross_site_request(request, "workstation"), c.refused)
            << c.method << " Host " << c.host << " Origin " << c.origin;
    }
}

}  // namespace
}  // namespace zv::test
