#pragma once
// The self-update helper mode: the copy of the executable that replaces the installed one.

#include <cstdint>
#include <filesystem>

#include "util/result.h"

namespace zv::services {

struct SelfUpdateArgs {
    std::uint32_t parent_pid = 0;  // only logged
    std::filesystem::path package;
    std::filesystem::path target;
    std::filesystem::path log_file;
    friend bool operator==(const SelfUpdateArgs&, const SelfUpdateArgs&) = default;
};

// Success, or the text that says why the update did not happen.
[[nodiscard]] Status run_self_update(const SelfUpdateArgs& args);

}  // namespace zv::services
