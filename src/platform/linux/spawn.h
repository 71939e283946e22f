#pragma once
// Child processes for the Linux layer: posix_spawn with null or given standard streams and
// no other inherited descriptor.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "util/result.h"

namespace zv::platform::linux_impl {

struct SpawnRequest {
    std::string program;  // a path, or a name looked up on PATH when search_path is set
    std::vector<std::string> args;
    bool search_path = false;
    std::filesystem::path working_dir;  // empty: ours
    int stdin_fd = -1;                  // -1: /dev/null
    bool new_session = false;
};

[[nodiscard]] Result<pid_t> spawn(const SpawnRequest& request);

// Collects the child's exit status on a background thread so that it leaves no zombie.
void reap_in_background(pid_t pid);

// Waits for the child; its exit status as waitpid() gives it, or the error text.
[[nodiscard]] Result<int> wait_for(pid_t pid);

// The error text of an errno value.
[[nodiscard]] std::string errno_text(int error);

}  // namespace zv::platform::linux_impl
