/*
 * Checks which threads serve a request and when its answer goes out. The fixture's guard and
 * handler record their thread ids in shared, locked state, which the test reads after the answer
 * has arrived. Another test sends several requests down one connection to see that it carries on
 * after a refusal and after a body. The last one builds its own server with a one-thread lane and
 * uses promises to hold two jobs in a known order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "http/server.h"
#include "support/test_server.h"

namespace zv::test {
using namespace zv::http;
namespace {

// With four workers, a guard and handler on separate trips could still land on one thread by
// chance; repeating the request makes that unlikely to go unnoticed.
constexpr int kRequests = 20;

// Where the guard and the handler of the last request ran.
struct Threads {
    // The server's threads write the ids and the test's thread reads them.
    std::mutex mutex;
    std::thread::id guard;
    std::thread::id handler;
};

class WorkerTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ServerOptions options;
        options.routes = {
            {.method = "GET",
             .path = "/where",
             .handler = [this](Context&) -> Reply {
                 std::lock_guard lock(seen.mutex);
                 seen.handler = std::this_thread::get_id();
                 return bare(204);
             }},
            {.method = "POST",
             .path = "/echo",
             .handler = [](Context& ctx) -> Reply { return plain_text(200, ctx.request().body); }},
        };
        options.guard = [this](const Request& r, const RouteMatch&) -> std::optional<Response> {
            // Released when the guard returns, before the handler takes the same mutex. The two
            // run on one thread and std::mutex is not recursive, so a lock kept until then would
            // deadlock.
            std::lock_guard lock(seen.mutex);
            seen.guard = std::this_thread::get_id();
            if (r.has_header("X-Refuse")) return plain_text(401, "refused");
            return std::nullopt;
        };
        options.io_threads = 1;
        // More than one worker is needed, or guard and handler would share a thread however they
        // were scheduled.
        options.worker_threads = 4;
        server = std::make_unique<Server>(std::move(options));
        auto bound = server->bind("127.0.0.1", 0);
        ASSERT_TRUE(bound.ok()) << bound.error();
        port = *bound;
        server->start();
    }

    // Declared before the server, so it outlives the handlers that write to it.
    Threads seen;
    std::unique_ptr<Server> server;
    std::uint16_t port = 0;
};

TEST_F(WorkerTrip, GuardAndHandlerOfABodylessRequestRunInOneTrip) {
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_EQ(test::http_request(port, "GET", "/where").status, 204u);
        // Taken after the answer and dropped at the end of the round. Held across the next
        // request, it would block that request's guard.
        std::lock_guard lock(seen.mutex);
        EXPECT_EQ(seen.guard, seen.handler);
        EXPECT_NE(seen.guard, std::this_thread::get_id());
    }
}

TEST_F(WorkerTrip, ConnectionCarriesOnAfterRefusalsAndBodies) {
    // All four requests go out as one block of bytes, so the server must find where each ends:
    // Content-Length 5 covers "hello", and HEAD starts right after it. The last argument is the
    // number of answers to read.
    auto const answers = test::http_send_raw(port,
                                             "GET /where HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                             "X-Refuse: 1\r\n\r\n"
                                             "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                             "Content-Length: 5\r\n\r\nhello"
                                             "HEAD /where HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                                             "GET /where HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                             4);
    // Must stop the test on a short count, since the lines below index the answers.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].status, 401u);
    EXPECT_EQ(answers[0].body, "refused");
    EXPECT_EQ(answers[1].status, 200u);
    EXPECT_EQ(answers[1].body, "hello");
    EXPECT_EQ(answers[2].status, 204u);
    EXPECT_EQ(answers[3].status, 204u);
}

// A lane of one thread: the first job's answer must not wait behind the jobs queued for the
// lane after it.
TEST(WorkLaneAnswer, AFinishedJobIsAnsweredWhileLaterJobsWaitForTheLane) {
    // The promises, like the futures below, come before the server, so they outlive the handlers
    // that hold references to them.
    std::promise<void> first_started, first_may_end, second_may_end;
    auto const first_end = first_may_end.get_future().share();
    auto const second_end = second_may_end.get_future().share();
    // Both routes share this one lane, so the second job cannot start until the first has
    // returned.
    auto const lane = std::make_shared<WorkLane>(1);
    ServerOptions options;
    options.routes = {
        {.method = "GET",
         .path = "/first",
         .handler = [&](Context&) -> Reply {
             first_started.set_value();
             first_end.wait();
             return bare(204);
         },
         .lane = lane},
        {.method = "GET",
         .path = "/second",
         .handler = [&](Context&) -> Reply {
             second_end.wait();
             return bare(204);
         },
         .lane = lane},
    };
    options.io_threads = 1;
    Server server(std::move(options));
    auto bound = server.bind("127.0.0.1", 0);
    ASSERT_TRUE(bound.ok()) << bound.error();
    server.start();

    auto first =
        std::async(std::launch::async, [&] { return http_request(*bound, "GET", "/first"); });
    // No assertion until both jobs may end: the server's lane waits for them when it stops.
    bool const started =
        first_started.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Sent after the wait for the first handler, so the first job holds the lane and the second
    // has to queue.
    auto second =
        std::async(std::launch::async, [&] { return http_request(*bound, "GET", "/second"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // queued behind the first
    first_may_end.set_value();
    // Read while the second job is still held. If the first answer waited for that job, nothing
    // could release it before the next line, and this wait would run out after ten seconds.
    bool const answered = first.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    second_may_end.set_value();
    EXPECT_TRUE(started);
    EXPECT_TRUE(answered) << "the first answer waited for the second job";
    EXPECT_EQ(first.get().status, 204u);
    EXPECT_EQ(second.get().status, 204u);
}

}  // namespace
}  // namespace zv::test
