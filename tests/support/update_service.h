#pragma once
// A small update service on a loopback port: files by path, served whole, without a length,
// cut short, stalled, slowly or as a redirect, one connection per request.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

struct ServedFile {
    std::string body{};
    unsigned status = 200;
    bool announce_length = true;             // Content-Length, else the body ends at the close
    std::optional<std::size_t> cut_after{};  // send only this many body bytes, then close
    bool stall_before_head = false;          // read the request, answer nothing until stopped
    bool stall_after_cut = false;            // after cut_after bytes, hang instead of closing
    std::string location{};                  // a Location header (for 3xx)
    std::size_t chunk_size = 0;              // 0: the body in one write
    std::chrono::milliseconds chunk_pause{0};
};

class UpdateService {
public:
    UpdateService();
    ~UpdateService();
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    void serve(const std::string& path, ServedFile file);
    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] std::string base_url() const;  // "http://127.0.0.1:<port>"
    [[nodiscard]] std::string url(const std::string& path) const;
    [[nodiscard]] std::size_t requests(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
};

// The manifest JSON text of one package at the service.
[[nodiscard]] std::string manifest_with_package(const std::string& version,
                                                const std::string& package, const std::string& url,
                                                const std::string& sha256);

// SHA-256 of bytes in lower-case hexadecimal.
[[nodiscard]] std::string sha256_hex(const std::string& bytes);

}  // namespace zv::test
