#pragma once
// The open connections of a server, held under a cap. When a new connection would pass the
// cap, the connection that has been idle longest (waiting for its next request) is closed
// to make room; with none idle, the new one is refused.

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zv::http {

// One connection as the registry sees it.
class ConnectionSlot {
public:
    ConnectionSlot(std::uint64_t id, boost::asio::any_io_executor executor)
        : id_(id), executor_(std::move(executor)) {}

    // Called on the connection's own executor only.
    void attach(boost::beast::tcp_stream* stream) { stream_ = stream; }
    void detach() { stream_ = nullptr; }
    void set_idle(bool idle);

    [[nodiscard]] std::uint64_t id() const { return id_; }
    [[nodiscard]] bool idle() const { return idle_.load(); }
    [[nodiscard]] std::int64_t idle_since() const { return idle_since_.load(); }
    // Closes the connection on its executor if it is still idle when that runs.
    void close_if_idle(const std::shared_ptr<ConnectionSlot>& self);

private:
    std::uint64_t const id_;
    boost::asio::any_io_executor executor_;
    boost::beast::tcp_stream* stream_ = nullptr;
    std::atomic<bool> idle_{true};
    std::atomic<std::int64_t> idle_since_{0};
};

class ConnectionRegistry {
public:
    explicit ConnectionRegistry(std::size_t cap) : cap_(cap) {}

    // The new connection's slot; nullptr when the cap is reached and no connection is idle.
    [[nodiscard]] std::shared_ptr<ConnectionSlot> admit(boost::asio::any_io_executor executor);
    void leave(const ConnectionSlot& slot);
    [[nodiscard]] std::size_t size() const;

private:
    std::size_t const cap_;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::shared_ptr<ConnectionSlot>> slots_;
    std::uint64_t next_id_ = 0;
};

}  // namespace zv::http
