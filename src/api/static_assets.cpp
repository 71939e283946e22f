#include "api/static_assets.h"

#include <algorithm>
#include <string>

#include "http/content_type.h"

namespace zv::api {

namespace {

constexpr std::string_view kIndex = "index.html";
constexpr char kIndexType[] = "text/html; charset=utf-8";

http::Response asset_response(const WebAsset& asset, std::string_view content_type) {
    http::Response r;
    r.header("Content-Type", std::string(content_type));
    // The bytes stay in the executable's read-only data; the transport sends them from there.
    r.static_body = {reinterpret_cast<const char*>(asset.data.data()), asset.data.size()};
    return r;
}

}  // namespace

const WebAsset* embedded_asset(std::string_view path) {
    std::string key(path);
    std::replace(key.begin(), key.end(), '\\', '/');
    auto const table = web_asset_table();
    auto const it = std::lower_bound(
        table.begin(), table.end(), key,
        [](const WebAsset& asset, const std::string& wanted) { return asset.path < wanted; });
    if (it == table.end() || it->path != key) return nullptr;
    return &*it;
}

http::Reply serve_web_asset(http::Context& ctx) {
    // The path as it stands in the request line: not percent-decoded, without the query.
    std::string_view const raw = ctx.request().path;
    std::string_view wanted = raw;
    wanted.remove_prefix(std::min(wanted.find_first_not_of('/'), wanted.size()));
    if (wanted.empty()) wanted = kIndex;

    if (const WebAsset* asset = embedded_asset(wanted))
        return asset_response(*asset, http::content_type_for(asset->path));
    if (raw.starts_with("/api")) return http::bare(404);
    if (const WebAsset* page = embedded_asset(kIndex)) return asset_response(*page, kIndexType);
    return http::bare(404);
}

}  // namespace zv::api
