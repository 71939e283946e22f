#pragma once
// The transport's own limit: a Beast server shaped like ours (one io_context per thread, each
// connection one coroutine on the thread that accepted it, keep-alive, timeouts) that answers
// every request with one fixed answer and does nothing else.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::bench {

struct FixedAnswer {
    unsigned status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
    std::string body;
};

class BareBeastServer {
public:
    static constexpr std::uint64_t kDefaultBodyLimit = 1024 * 1024;

    // Listens on the loopback port (0: a free one) and serves on `threads` threads until
    // destroyed. Request bodies up to `body_limit` bytes are read (into a 64 KiB buffer) and
    // dropped.
    BareBeastServer(FixedAnswer answer, std::size_t threads,
                    std::uint64_t body_limit = kDefaultBodyLimit, std::uint16_t port = 0);
    ~BareBeastServer();
    BareBeastServer(const BareBeastServer&) = delete;
    BareBeastServer& operator=(const BareBeastServer&) = delete;

    [[nodiscard]] std::uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zv::bench
