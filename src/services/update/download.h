#pragma once
// Downloading one update package: streamed to a temporary file, digested on the way, given its
// final name only when the digest matches the manifest.

#include <filesystem>
#include <string>

#include "services/update/http_client.h"
#include "services/update/manifest.h"
#include "services/update/progress.h"
#include "util/app_error.h"
#include "util/result.h"

namespace zv::services::update {

struct DownloadRequest {
    std::string package;
    std::filesystem::path data_dir;
    std::string base_url;  // of the update service
    ClientOptions client;
};

// The download's data: package, path, sha256, size, verified.
[[nodiscard]] Result<Json, AppError> download_package(const DownloadRequest& request,
                                                      ProgressMap& progress);

}  // namespace zv::services::update
