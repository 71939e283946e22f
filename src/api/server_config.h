#pragma once
// The configuration the server starts from: the data folder and the port.

#include <atomic>
#include <cstdint>
#include <filesystem>

namespace zv::api {

inline constexpr std::uint16_t kDefaultPort = 17890;

struct ServerConfig {
    ServerConfig(std::filesystem::path dir, std::uint16_t configured_port)
        : data_dir(std::move(dir)), port(configured_port) {}
    std::filesystem::path data_dir;
    // The configured port until the server has bound; the port in use from then on.
    std::atomic<std::uint16_t> port;
};

}  // namespace zv::api
