#include "services/update/manifest.h"

#include <sqlite3.h>

#include "db/database.h"
#include "db/query.h"
#include "services/update/status_text.h"
#include "services/update/version.h"
#include "util/text.h"

namespace zv::services::update {

namespace {

constexpr char kSelectUpdateUrl[] = "SELECT value FROM settings WHERE key = 'update_url'";
constexpr char kUpdateUrlKey[] = "update_url";
constexpr char kManifestPath[] = "/update/manifest.json";

constexpr char kBadScheme[] = "更新服务地址必须以 http:// 或 https:// 开头";
constexpr char kNetworkError[] = "NETWORK_ERROR: 无法连接更新服务";
constexpr char kServiceStatus[] = "更新服务返回 HTTP ";
constexpr char kBadManifest[] = "更新清单格式错误";
constexpr char kNoVersion[] = "更新清单缺少 version 字段";
constexpr char kTooLarge[] = "manifest larger than 1048576 bytes";
constexpr char kTooDeep[] = "manifest nested too deeply";

// The stored value when it is a text; a value of another type counts as none.
[[nodiscard]] std::optional<std::string> stored_update_url(db::Pool& pool) {
    auto conn = pool.acquire();
    if (!conn) return std::nullopt;
    auto row = db::first_row(**conn, kSelectUpdateUrl);
    if (!row || !row->has_value() || (*row)->column_type(0) != SQLITE_TEXT) return std::nullopt;
    return (*row)->column_text(0);
}

[[nodiscard]] bool is_success(long status) {
    return status >= 200 && status <= 299;
}

// What stopped a manifest transfer on purpose.
struct ManifestRead {
    std::string body;
    long refused_status = 0;
    bool too_large = false;
};

[[nodiscard]] bool accept_head(ManifestRead& read, const ResponseHead& head) {
    if (!is_success(head.status)) {
        read.refused_status = head.status;
        return false;
    }
    if (head.content_length && *head.content_length > kMaxManifestBytes) {
        read.too_large = true;
        return false;
    }
    return true;
}

[[nodiscard]] bool accept_chunk(ManifestRead& read, std::string_view chunk) {
    if (read.body.size() + chunk.size() > kMaxManifestBytes) {
        read.too_large = true;
        return false;
    }
    read.body.append(chunk);
    return true;
}

[[nodiscard]] AppError transfer_error(const TransferFailure& failure, const ManifestRead& read) {
    switch (failure.stage) {
        case TransferStage::Client:
            return step_failed(kClientFailed, failure.text);
        case TransferStage::Request:
            return bad_request(step_text(kNetworkError, failure.text));
        case TransferStage::Body:
            return bad_request(step_text(kBadManifest, failure.text));
        case TransferStage::Stopped:
            break;
    }
    if (read.too_large) return bad_request(step_text(kBadManifest, kTooLarge));
    return bad_request(kServiceStatus + status_text(read.refused_status));
}

[[nodiscard]] Result<Json, std::string> parse_json(const std::string& body) {
    // Whatever walks the value later (the answer's writer) recurses once per level.
    if (nests_deeper_than(body, kMaxJsonDepth)) return fail(kTooDeep);
    try {
        return Json::parse(body);
    } catch (const Json::exception& e) {
        return fail(std::string(e.what()));
    }
}

template <class T>
[[nodiscard]] Json member_or(const Json& object, const char* key, T fallback,
                             bool (Json::*is_type)() const) {
    auto const it = object.find(key);
    if (it == object.end() || !((*it).*is_type)()) return Json(std::move(fallback));
    return *it;
}

}  // namespace

std::string builtin_update_url() {
    for (auto const& [key, value] : db::default_settings())
        if (key == kUpdateUrlKey) return value;
    return {};
}

std::string update_url_from(const std::optional<std::string>& stored) {
    if (!stored) return builtin_update_url();
    auto url = trim_unicode(*stored);
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    if (url.empty()) return builtin_update_url();
    return std::string(url);
}

std::string read_update_url(db::Pool& pool) {
    return update_url_from(stored_update_url(pool));
}

Result<Json, AppError> fetch_manifest(const std::string& base, const ClientOptions& options) {
    auto const url = base + kManifestPath;
    if (!is_http_address(url)) return fail(bad_request(kBadScheme));

    ManifestRead read;
    StreamHandlers handlers;
    handlers.on_head = [&read](const ResponseHead& head) { return accept_head(read, head); };
    handlers.on_chunk = [&read](std::string_view chunk) { return accept_chunk(read, chunk); };
    auto answer = stream_get(url, options, handlers);
    if (!answer) return fail(transfer_error(answer.error(), read));

    auto manifest = parse_json(read.body);
    if (!manifest) return fail(bad_request(step_text(kBadManifest, manifest.error())));
    if (!manifest->is_object() || !manifest->contains("version") ||
        !(*manifest)["version"].is_string())
        return fail(bad_request(kNoVersion));
    return std::move(manifest).value();
}

Json check_result(const Json& manifest) {
    auto const latest = manifest.at("version").get<std::string>();
    auto packages = manifest.contains("packages") ? manifest.at("packages") : Json::object();
    return {
        {"changelog", member_or(manifest, "changelog", std::string(), &Json::is_string)},
        {"current_version", kCurrentVersion},
        {"force", member_or(manifest, "force", false, &Json::is_boolean)},
        {"has_update", is_newer_than_current(latest)},
        {"latest_version", latest},
        {"packages", std::move(packages)},
        {"released_at", member_or(manifest, "released_at", std::string(), &Json::is_string)},
    };
}

}  // namespace zv::services::update
