#pragma once
// The built web interface, stored in the executable, and the handler that serves it for every
// request that no route takes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "http/context.h"

namespace zv::api {

// One stored file of the built interface.
struct WebAsset {
    std::string_view path;  // "/" separators, no leading "/"
    std::span<const std::uint8_t> data;
    std::array<std::uint8_t, 32> sha256;
    std::optional<std::uint64_t> last_modified;  // Unix seconds, at build time
    std::optional<std::uint64_t> created;
};

// Every stored file, sorted by path in byte order (generated at build time).
[[nodiscard]] std::span<const WebAsset> web_asset_table();

// The stored file under `path` ("\" read as "/"), or null.
[[nodiscard]] const WebAsset* embedded_asset(std::string_view path);

// A stored file by its path; else a bare 404 under "/api"; else the application's page, so
// that the interface's own routes survive a reload.
[[nodiscard]] http::Reply serve_web_asset(http::Context& ctx);

}  // namespace zv::api
