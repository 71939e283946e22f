/*
 * Serves one fixed answer over HTTP from a set of io_contexts, each run by a single thread. An
 * accept loop on the first context hands new connections to the contexts in turn, and each
 * connection then lives as one coroutine on its context, so it needs no locks. The connections
 * share the answer by reference and only read it, which is why it belongs to the Impl that also
 * owns the contexts. Shutting down stops every context first and joins the threads after.
 */
#include "bare_beast_server.h"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <thread>

namespace zv::bench {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

// The same limits as the real transport, so that both pay for the same timers.
constexpr auto kReadTimeout = std::chrono::seconds(30);
constexpr auto kWriteTimeout = std::chrono::seconds(60);
// Makes each awaited operation return its error code as a value, so a closed or timed-out
// connection ends a loop instead of throwing out of a coroutine.
constexpr auto kNoThrow = net::as_tuple(net::use_awaitable);

bhttp::response<bhttp::string_body> make_response(const FixedAnswer& answer, unsigned version,
                                                  bool keep_alive) {
    bhttp::response<bhttp::string_body> res;
    res.version(version);
    res.result(answer.status);
    for (auto const& [name, value] : answer.headers) res.insert(name, value);
    res.keep_alive(keep_alive);
    res.body() = answer.body;
    // Sets Content-Length from the body, so it must come after the body is assigned.
    res.prepare_payload();
    return res;
}

constexpr std::size_t kBufferBytes = 64 * 1024;

net::awaitable<void> serve(const FixedAnswer& answer, std::uint64_t body_limit,
                           tcp::socket socket) {
    beast::tcp_stream stream(std::move(socket));
    // Lives as long as the connection, not the request: a read may already have taken in the start
    // of the next request.
    beast::flat_buffer buffer;
    buffer.reserve(kBufferBytes);
    while (true) {
        // A parser handles one message only, so each request gets a new one.
        bhttp::request_parser<bhttp::string_body> parser;
        parser.body_limit(body_limit);
        // The deadline covers the whole read, including the wait for a request to begin, so a
        // connection left idle for 30 seconds is closed.
        stream.expires_after(kReadTimeout);
        auto [read_ec, read_n] = co_await bhttp::async_read(stream, buffer, parser, kNoThrow);
        // Also ends the connection, without an answer, when the client has closed it or the body
        // is over the limit.
        if (read_ec) break;
        auto const& req = parser.get();
        auto res = make_response(answer, req.version(), req.keep_alive());
        stream.expires_after(kWriteTimeout);
        auto [write_ec, write_n] = co_await bhttp::async_write(stream, res, kNoThrow);
        if (write_ec || !res.keep_alive()) break;
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
}

}  // namespace

struct BareBeastServer::Impl {
    Impl(FixedAnswer a, std::size_t thread_count, std::uint64_t limit, std::uint16_t port)
        : answer(std::move(a)),
          body_limit(limit),
          contexts(make_contexts(std::max<std::size_t>(thread_count, 1))),
          acceptor(*contexts.front(), tcp::endpoint(net::ip::address_v4::loopback(), port)) {
        // Without a guard, run() would return at once on a context that has no connection yet, so
        // the guards come before the threads.
        for (auto& ioc : contexts) keep_running.push_back(net::make_work_guard(*ioc));
        net::co_spawn(*contexts.front(), accept_loop(), net::detached);
        for (auto& ioc : contexts) threads.emplace_back([ioc = ioc.get()] { ioc->run(); });
    }

    ~Impl() {
        for (auto& ioc : contexts) ioc->stop();
        for (auto& t : threads) t.join();
    }

    static std::vector<std::unique_ptr<net::io_context>> make_contexts(std::size_t count) {
        std::vector<std::unique_ptr<net::io_context>> made;
        for (std::size_t i = 0; i < count; ++i)
            made.push_back(std::make_unique<net::io_context>(1));
        return made;
    }

    net::awaitable<void> accept_loop() {
        while (true) {
            // With four contexts, connections 0 to 4 go to contexts 0, 1, 2, 3 and 0. The socket
            // is created on the chosen context, and its coroutine is started there.
            auto& ioc = *contexts[next++ % contexts.size()];
            auto [ec, socket] = co_await acceptor.async_accept(ioc, kNoThrow);
            if (ec) co_return;  // stopped, or out of descriptors: the figures would show it
            boost::system::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            auto const executor = socket.get_executor();
            net::co_spawn(executor, serve(answer, body_limit, std::move(socket)), net::detached);
        }
    }

    FixedAnswer answer;
    std::uint64_t body_limit;
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keep_running;
    std::size_t next = 0;
    tcp::acceptor acceptor;
    std::vector<std::thread> threads;
};

BareBeastServer::BareBeastServer(FixedAnswer answer, std::size_t threads, std::uint64_t body_limit,
                                 std::uint16_t port)
    : impl_(std::make_unique<Impl>(std::move(answer), threads, body_limit, port)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
BareBeastServer::~BareBeastServer() = default;

std::uint16_t BareBeastServer::port() const {
    // Asks the socket itself, so a requested port of 0 comes back as the one the system chose.
    return impl_->acceptor.local_endpoint().port();
}

}  // namespace zv::bench
