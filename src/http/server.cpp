#include "http/server.h"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "http/connection.h"
#include "http/router.h"

namespace zv::http {

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr std::size_t kMinWorkers = 8;
// Workers the pool starts with; the others join it from the starter thread, so that the first
// accept never waits for dozens of threads to be made.
constexpr std::size_t kWorkersAtStart = 2;
// Descriptors kept free of connections: the database and its journal, uploads being read or
// written, logs, the update client.
constexpr std::uint64_t kReservedDescriptors = 64;
// After an accept failure (such as running out of descriptors) wait before the next try.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(50);

std::size_t processors() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

struct Server::Impl {
    explicit Impl(ServerOptions o)
        : options(std::move(o)),
          router(options.routes),
          io_threads(options.io_threads ? options.io_threads : processors()),
          worker_threads(options.worker_threads ? options.worker_threads
                                                : std::max(kMinWorkers, 2 * processors())),
          contexts(make_contexts(io_threads)),
          workers(std::make_unique<net::thread_pool>(std::min(worker_threads, kWorkersAtStart))),
          connections(options.max_connections),
          bodies(options.body_budget) {
        serving.emplace(ServingContext{options, router, *workers, connections, bodies});
        // A context without a connection yet must not end its thread.
        for (auto& ioc : contexts) keep_running.push_back(net::make_work_guard(*ioc));
    }

    ~Impl() {
        stop();
        // Connections still waiting are destroyed with the context, while the router and the
        // handlers they refer to are alive.
        acceptor.reset();
        keep_running.clear();
        contexts.clear();
    }

    // One context per I/O thread: a connection lives on one thread from its accept to its
    // close, so its reads and writes never wait for another thread to wake.
    static std::vector<std::unique_ptr<net::io_context>> make_contexts(std::size_t count) {
        std::vector<std::unique_ptr<net::io_context>> made;
        for (std::size_t i = 0; i < count; ++i)
            made.push_back(std::make_unique<net::io_context>(1));
        return made;
    }

    net::io_context& next_context() { return *contexts[next_connection++ % contexts.size()]; }

    void launch() { net::co_spawn(*contexts.front(), accept_loop(), net::detached); }

    // The threads that run every context but the first (which the caller runs when `own`) and
    // the rest of the workers, made on a thread of their own while the accept loop already runs.
    void start_threads(bool own) {
        std::lock_guard lock(mutex);
        if (stopped) return;
        starter = std::thread([this, own] { make_threads(own); });
    }

    void make_threads(bool own) {
        std::lock_guard lock(mutex);
        if (stopped) return;
        for (std::size_t i = own ? 1 : 0; i < contexts.size(); ++i)
            threads.emplace_back([ioc = contexts[i].get()] { ioc->run(); });
        for (std::size_t i = std::min(worker_threads, kWorkersAtStart); i < worker_threads; ++i)
            joined_workers.emplace_back([pool = workers.get()] { pool->attach(); });
    }

    net::awaitable<void> accept_loop() {
        while (acceptor && acceptor->is_open()) {
            auto [ec, socket] =
                co_await acceptor->async_accept(next_context(), net::as_tuple(net::use_awaitable));
            if (ec == net::error::operation_aborted) co_return;
            if (ec) {
                net::steady_timer pause(*contexts.front(), kAcceptRetryDelay);
                (void)co_await pause.async_wait(net::as_tuple(net::use_awaitable));
                continue;
            }
            boost::system::error_code ignored;
            auto const executor = socket.get_executor();
            auto slot = connections.admit(executor);
            if (!slot) {
                socket.close(ignored);  // at the cap with every connection busy
                continue;
            }
            socket.set_option(tcp::no_delay(true), ignored);
            net::co_spawn(executor, serve_connection(*serving, std::move(socket), std::move(slot)),
                          net::detached);
        }
    }

    static void join_or_detach(std::thread& t) {
        if (!t.joinable()) return;
        if (t.get_id() == std::this_thread::get_id()) {
            t.detach();  // asked from one of our own threads: it ends on its own
        } else {
            t.join();
        }
    }

    void stop() {
        std::thread starting;
        {
            std::lock_guard lock(mutex);
            if (stopped) return;
            stopped = true;
            starting = std::move(starter);
        }
        // Past this, the starter has made all its threads or makes none.
        join_or_detach(starting);
        std::lock_guard lock(mutex);
        for (auto& ioc : contexts) ioc->stop();
        for (auto& t : threads) join_or_detach(t);
        // Jobs in flight finish; their answers go nowhere once the context has stopped.
        if (workers) workers->join();
        for (auto& t : joined_workers) join_or_detach(t);
        for (auto const& route : options.routes)
            if (route.lane) route.lane->join();
    }

    ServerOptions options;
    Router router;
    std::size_t io_threads;
    std::size_t worker_threads;
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keep_running;
    std::size_t next_connection = 0;  // touched by the accept loop alone
    std::unique_ptr<net::thread_pool> workers;
    ConnectionRegistry connections;
    ByteBudget bodies;
    std::optional<ServingContext> serving;
    std::optional<tcp::acceptor> acceptor;
    std::vector<std::thread> threads;
    std::vector<std::thread> joined_workers;  // attached to `workers` after the start
    std::thread starter;
    std::mutex mutex;
    bool stopped = false;
};

std::size_t connection_cap_for(std::uint64_t open_file_limit) {
    std::uint64_t const cap = open_file_limit > 2 * kReservedDescriptors
                                  ? open_file_limit - kReservedDescriptors
                                  : open_file_limit / 2;
    return static_cast<std::size_t>(std::max<std::uint64_t>(cap, 1));
}

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Server::~Server() = default;

Result<std::uint16_t> Server::bind(const std::string& address, std::uint16_t port) {
    boost::system::error_code ec;
    auto const ip = net::ip::make_address(address, ec);
    if (ec) return fail(ec.message());
    tcp::endpoint const endpoint(ip, port);
    tcp::acceptor acceptor(*impl_->contexts.front());
    if (acceptor.open(endpoint.protocol(), ec); ec) return fail(ec.message());
    if (acceptor.set_option(tcp::acceptor::reuse_address(true), ec); ec) return fail(ec.message());
    if (acceptor.bind(endpoint, ec); ec) return fail(ec.message());
    if (acceptor.listen(net::socket_base::max_listen_connections, ec); ec)
        return fail(ec.message());
    auto const local = acceptor.local_endpoint(ec);
    std::uint16_t const bound = ec ? port : local.port();
    impl_->acceptor.emplace(std::move(acceptor));
    return bound;
}

Result<void> Server::run() {
    if (!impl_->acceptor) return fail("the server is not bound to a port");
    impl_->launch();
    impl_->start_threads(true);
    try {
        impl_->contexts.front()->run();
    } catch (const std::exception& e) {
        return fail(std::string(e.what()));
    }
    return {};
}

void Server::start() {
    if (!impl_->acceptor) return;
    impl_->launch();
    impl_->start_threads(false);
}

void Server::stop() {
    impl_->stop();
}

}  // namespace zv::http
