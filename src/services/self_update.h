#pragma once
// The self-update helper mode: the copy of the executable that replaces the installed one.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "util/result.h"

namespace zv::services {

struct SelfUpdateArgs {
    std::uint32_t parent_pid = 0;  // only logged
    std::filesystem::path package;
    std::filesystem::path target;
    std::filesystem::path log_file;
    friend bool operator==(const SelfUpdateArgs&, const SelfUpdateArgs&) = default;
};

// What the helper does to the system; the defaults are the platform's, tests put their own.
struct HelperActions {
    std::function<void(std::chrono::milliseconds)> sleep;
    std::function<bool(const std::filesystem::path&)> is_locked;
    std::function<Status(const std::filesystem::path& from, const std::filesystem::path& to)>
        copy_over;
    // Starts the program without arguments in the folder; its process id.
    std::function<Result<std::uint32_t>(const std::filesystem::path& program,
                                        const std::filesystem::path& working_dir)>
        start;
    std::function<std::uint32_t()> own_pid;
};

[[nodiscard]] HelperActions platform_helper_actions();

// Waits for the target to be released, replaces it with the package's executable, checks it,
// starts it and cleans up; restores (and starts again) the old one when the replacement fails.
// Success, or the text that says why the update did not happen.
[[nodiscard]] Status run_self_update(const SelfUpdateArgs& args, const HelperActions& actions);
[[nodiscard]] Status run_self_update(const SelfUpdateArgs& args);

}  // namespace zv::services
