#pragma once
// The HTTP/1.1 transport on Beast: one coroutine per connection on a multi-threaded
// io_context, handlers that may block run on a separate worker pool.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "http/route.h"
#include "http/router.h"
#include "util/result.h"

namespace zv::http {

// Runs after routing and before the handler for every request, with what routing found (the
// route's access among it); a response ends the request there.
using RequestLayer = std::function<std::optional<Response>(const Request&, const RouteMatch&)>;

// Whether the request layer may block (read the database) for this request.
using RequestPredicate = std::function<bool(const Request&, const RouteMatch&)>;

inline constexpr std::uint64_t kDefaultBodyBudget = 256ull * 1024 * 1024;

struct ServerOptions {
    RouteTable routes;
    Handler fallback;    // every request no route takes
    RequestLayer guard;  // cross-site check and login guard
    // Requests for which this says false pass the guard on the I/O thread; when it is not
    // set, the guard always runs on the worker pool.
    RequestPredicate guard_may_block;
    bool fallback_inline = false;    // the fallback never blocks
    std::size_t io_threads = 0;      // 0: one per logical processor
    std::size_t worker_threads = 0;  // 0: twice the processors, at least 8
    // Open connections at most (0: no cap); past it the longest idle one is closed.
    std::size_t max_connections = 0;
    // Request bodies buffered at once, all connections together; a body that does not fit
    // waits for room, then is refused with 503 before it is read.
    std::uint64_t body_budget = kDefaultBodyBudget;
    std::chrono::milliseconds body_budget_wait{10'000};
};

// The connection cap that leaves room, under an open-file limit, for the database, the files
// of the uploads tree and the logs.
[[nodiscard]] std::size_t connection_cap_for(std::uint64_t open_file_limit);

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds address:port (port 0: any free port); the bound port, or the system's error text.
    [[nodiscard]] Result<std::uint16_t> bind(const std::string& address, std::uint16_t port);
    // Serves on the calling thread plus the I/O threads until stop(); an error text on failure.
    [[nodiscard]] Result<void> run();
    // Serves on background threads and returns at once (tests, benchmarks).
    void start();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zv::http
