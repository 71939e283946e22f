// File operations that an update needs while another process may still hold the file.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/platform.h"

namespace zv::platform {

bool is_file_locked(const std::filesystem::path& file) {
    // A running executable refuses write access (ETXTBSY); others may hold an advisory lock.
    int const fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    bool const locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return locked;
}

Status copy_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Copy beside the target, then rename over it: the target is the old file or the new one,
    // never a mixture, and a running executable can be replaced this way.
    auto staging = to;
    std::string name = ".";
    name += to.filename().string();
    name += ".copy-" + std::to_string(getpid());
    staging.replace_filename(name);
    std::error_code error;
    std::filesystem::copy_file(from, staging, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (!error) std::filesystem::rename(staging, to, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(staging, ignored);
        return fail(error.message());
    }
    return {};
}

Status rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) return fail(error.message());
    return {};
}

}  // namespace zv::platform
