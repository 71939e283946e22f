/*
 * Runs a real server on a loopback port and checks what it does around the handlers: errors,
 * rejected input, body limits, the guard and the split between I/O and worker threads. The fixture
 * starts a new server for each test with a small table of routes, some of which throw, echo or
 * block on purpose. Tests send plain HTTP requests and compare statuses and exact bodies. Two
 * promises in the fixture let one request hold a handler until another request frees it.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "http/server.h"
#include "support/test_server.h"

namespace zv::test {
using namespace zv::http;
namespace {

// A server over a small table of its own, to watch the transport around the handlers.
class OwnServer : public ::testing::Test {
protected:
    void SetUp() override {
        ServerOptions options;
        options.routes = {
            {.method = "GET",
             .path = "/boom",
             .handler = [](Context&) -> Reply { throw std::runtime_error("kaput"); }},
            {.method = "GET",
             .path = "/items/:id",
             .handler = [](Context& ctx) -> Reply {
                 // A segment that does not parse becomes the reply itself: /items/abc returns here
                 // with the 400 that path_i64 made, and the envelope is not reached.
                 auto id = ctx.path_i64("id");
                 if (!id) return std::move(id).error();
                 return ok_envelope(*id);
             }},
            {.method = "GET",
             .path = "/list",
             .handler = [](Context& ctx) -> Reply {
                 // Two layers: the result fails when limit is present but no number, and the
                 // optional inside it is empty when limit is absent, which the reply shows as -1.
                 auto limit = ctx.query_i64("limit");
                 if (!limit) return std::move(limit).error();
                 return ok_envelope(limit->value_or(-1));
             }},
            {.method = "POST",
             .path = "/small",
             .handler = [](Context& ctx) -> Reply { return plain_text(200, ctx.request().body); },
             .body_limit = 16},
            {.method = "GET",
             .path = "/wait",
             .handler = [this](Context&) -> Reply {
                 // Signals before blocking, so the test knows a worker is held. A promise can be
                 // set once, so a test may call /wait and /release one time each.
                 waiting.set_value();
                 released.get_future().wait();
                 return bare(204);
             }},
            {.method = "GET",
             .path = "/release",
             .handler = [this](Context&) -> Reply {
                 released.set_value();
                 return bare(200);
             },
             .inline_handler = true},
        };
        options.fallback = [](Context&) -> Reply { return bare(404); };
        // Returning nullopt lets the request go on; a response ends it there. The throwing header
        // is tested first, so it wins when both are sent.
        options.guard = [](const Request& r, const RouteMatch&) -> std::optional<Response> {
            if (r.has_header("X-Guard-Throws")) throw std::runtime_error("guard broke");
            if (r.has_header("X-Refuse")) return plain_text(401, "refused");
            return std::nullopt;
        };
        options.io_threads = 1;  // a handler blocking the I/O thread would stall everything
        options.worker_threads = 2;
        server = std::make_unique<Server>(std::move(options));
        // Port 0 lets the system choose a free port, and bind returns the one it got. Test runs
        // side by side therefore do not collide.
        auto bound = server->bind("127.0.0.1", 0);
        ASSERT_TRUE(bound.ok()) << bound.error();
        port = *bound;
        server->start();
    }

    HttpResult get(const std::string& target, const test::Headers& headers = {}) {
        return test::http_request(port, "GET", target, "", headers);
    }

    std::promise<void> waiting;
    std::promise<void> released;
    // Declared after the promises, so it is destroyed before them; the handlers reach both through
    // this.
    std::unique_ptr<Server> server;
    std::uint16_t port = 0;
};

TEST_F(OwnServer, AnExceptionBecomesA500Envelope) {
    auto const res = get("/boom");
    EXPECT_EQ(res.status, 500u);
    // The message is a fixed prefix followed by the exception's what(). An exception in the guard
    // takes the same form as one in a handler.
    EXPECT_EQ(res.body, R"({"code":500,"data":null,"message":"处理请求失败: kaput"})");
    auto const guard = get("/list", {{"X-Guard-Throws", "1"}});
    EXPECT_EQ(guard.status, 500u);
    EXPECT_EQ(guard.body, R"({"code":500,"data":null,"message":"处理请求失败: guard broke"})");
}

TEST_F(OwnServer, PathAndQueryRejections) {
    struct Case {
        std::string target;
        unsigned status;
        std::string body;
    };
    // Path values are decoded before they are parsed: 1%202 shows up in the message as "1 2".
    for (auto const& c : std::initializer_list<Case>{
             {"/items/12", 200, R"({"code":0,"data":12,"message":"ok"})"},
             {"/items/abc", 400, "Invalid URL: Cannot parse `abc` to a `i64`"},
             {"/items/1%202", 400, "Invalid URL: Cannot parse `1 2` to a `i64`"},
             {"/list?limit=7", 200, R"({"code":0,"data":7,"message":"ok"})"},
             {"/list?limit=x", 400,
              "Failed to deserialize query string: invalid digit found in string"},
         }) {
        auto const res = get(c.target);
        EXPECT_EQ(res.status, c.status) << c.target;
        EXPECT_EQ(res.body, c.body) << c.target;
    }
}

TEST_F(OwnServer, TheRouteDecidesTheBodyLimit) {
    // The limit is inclusive: this body is exactly the 16 bytes /small allows, and the next one
    // has 17.
    EXPECT_EQ(test::http_request(port, "POST", "/small", "sixteen bytes!!!").body,
              "sixteen bytes!!!");
    auto const res = test::http_request(port, "POST", "/small", "seventeen bytes!!");
    EXPECT_EQ(res.status, 413u);
    EXPECT_EQ(res.body, "Failed to buffer the request body: length limit exceeded");
}

TEST_F(OwnServer, TheGuardRunsBeforeRoutingMethodRefusalAndFallback) {
    test::Headers const refuse = {{"X-Refuse", "1"}};
    // Without the header the same request gets 405, which shows that the 401 on the next line
    // comes from the guard running first.
    EXPECT_EQ(test::http_request(port, "DELETE", "/list").status, 405u);
    EXPECT_EQ(test::http_request(port, "DELETE", "/list", "", refuse).status, 401u);
    EXPECT_EQ(get("/nowhere", refuse).status, 401u);
    EXPECT_EQ(get("/items/1", refuse).body, "refused");
}

TEST_F(OwnServer, BlockingHandlersLeaveTheIoThreadFree) {
    // /wait blocks a worker until /release, which runs on the only I/O thread, is served.
    auto blocked = std::async(std::launch::async, [&] { return get("/wait").status; });
    // Without this wait /release could be served before /wait has started, and the test would pass
    // with nothing blocked.
    waiting.get_future().wait();
    EXPECT_EQ(get("/release").status, 200u);
    EXPECT_EQ(blocked.get(), 204u);
}

}  // namespace
}  // namespace zv::test
