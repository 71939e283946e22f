#pragma once
// The update service's manifest: where it lies, how it is fetched and what the check makes of it.

#include <string>
#include <string_view>

#include "db/pool.h"
#include "services/update/http_client.h"
#include "util/app_error.h"
#include "util/json.h"
#include "util/result.h"

namespace zv::services::update {

inline constexpr std::size_t kMaxManifestBytes = 1024 * 1024;

// The setting "update_url" trimmed and without trailing "/", else the built-in address.
[[nodiscard]] std::string read_update_url(db::Pool& pool);
// The same rule on a stored value (none: missing, unreadable or not text).
[[nodiscard]] std::string update_url_from(const std::optional<std::string>& stored);
[[nodiscard]] std::string builtin_update_url();

// GET base + "/update/manifest.json": the manifest when it is JSON with a text "version".
[[nodiscard]] Result<Json, AppError> fetch_manifest(const std::string& base,
                                                    const ClientOptions& options = {});

// The data of the version check for a fetched manifest.
[[nodiscard]] Json check_result(const Json& manifest);

}  // namespace zv::services::update
