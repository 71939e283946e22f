// This process and the children it starts without waiting for them.

#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

#include "platform/linux/spawn.h"
#include "platform/platform.h"

namespace zv::platform {

namespace {
constexpr char kOwnExecutableLink[] = "/proc/self/exe";
}  // namespace

Result<std::filesystem::path> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink(kOwnExecutableLink, error);
    if (error) return fail(error.message());
    return path;
}

std::uint64_t raise_open_file_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::uint32_t process_id() {
    return static_cast<std::uint32_t>(getpid());
}

Result<std::uint32_t> start_hidden(const std::filesystem::path& program,
                                   const std::vector<std::string>& args,
                                   const std::filesystem::path& working_dir) {
    linux_impl::SpawnRequest request;
    request.program = program.string();
    request.args = args;
    request.working_dir = working_dir;
    auto pid = linux_impl::spawn(request);
    if (!pid) return fail(std::move(pid).error());
    linux_impl::reap_in_background(*pid);
    return static_cast<std::uint32_t>(*pid);
}

Result<std::uint32_t> start_detached(const std::filesystem::path& program) {
    linux_impl::SpawnRequest request;
    request.program = program.string();
    request.new_session = true;
    auto pid = linux_impl::spawn(request);
    if (!pid) return fail(std::move(pid).error());
    linux_impl::reap_in_background(*pid);
    return static_cast<std::uint32_t>(*pid);
}

}  // namespace zv::platform
