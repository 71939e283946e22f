#pragma once
// Installing a downloaded and verified package: the installer started detached, or the
// portable build handed to a helper copy of this executable that replaces it after we exit.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/update/manifest.h"
#include "services/update/progress.h"
#include "util/app_error.h"
#include "util/result.h"

namespace zv::services::update {

// What an apply does to the system; the defaults are the platform's, tests put their own.
struct ApplyActions {
    std::function<Result<std::filesystem::path>()> executable_path;
    std::function<std::uint32_t()> process_id;
    std::function<Result<std::uint32_t>(const std::filesystem::path&)> start_installer;
    std::function<Result<std::uint32_t>(const std::filesystem::path&,
                                        const std::vector<std::string>&)>
        start_helper;
    std::function<void()> schedule_exit;  // empty: the program is not ended
};

// The platform's actions, without an exit.
[[nodiscard]] ApplyActions platform_apply_actions();

// The helper copy of the executable under the folder "updates".
[[nodiscard]] std::filesystem::path helper_copy_path(const std::filesystem::path& data_dir);

// The apply's data: hint and mode.
[[nodiscard]] Result<Json, AppError> apply_package(const std::string& package,
                                                   const std::filesystem::path& data_dir,
                                                   const ProgressMap& progress,
                                                   const ApplyActions& actions);

}  // namespace zv::services::update
