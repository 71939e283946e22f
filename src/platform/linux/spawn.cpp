#include "platform/linux/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace zv::platform::linux_impl {

namespace {

constexpr char kNullDevice[] = "/dev/null";
constexpr int kFirstInheritedToClose = 3;

// Owns the two posix_spawn descriptor structures for one start.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

[[nodiscard]] int prepare(SpawnSetup& setup, const SpawnRequest& request) {
    auto* actions = &setup.actions_;
    int rc =
        request.stdin_fd >= 0
            ? posix_spawn_file_actions_adddup2(actions, request.stdin_fd, STDIN_FILENO)
            : posix_spawn_file_actions_addopen(actions, STDIN_FILENO, kNullDevice, O_RDONLY, 0);
    if (rc == 0)
        rc = posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, kNullDevice, O_WRONLY, 0);
    if (rc == 0)
        rc = posix_spawn_file_actions_addopen(actions, STDERR_FILENO, kNullDevice, O_WRONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(actions, kFirstInheritedToClose);
    if (rc == 0 && !request.working_dir.empty())
        rc = posix_spawn_file_actions_addchdir_np(actions, request.working_dir.c_str());
    if (rc != 0) return rc;

    // The child starts with no blocked signal and default dispositions, whatever ours are.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (request.new_session) flags |= POSIX_SPAWN_SETSID;
    rc = posix_spawnattr_setsigmask(&setup.attributes_, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attributes_, &all);
    if (rc == 0) rc = posix_spawnattr_setflags(&setup.attributes_, flags);
    return rc;
}

}  // namespace

std::string errno_text(int error) {
    return std::generic_category().message(error);
}

Result<pid_t> spawn(const SpawnRequest& request) {
    SpawnSetup setup;
    if (int rc = prepare(setup, request); rc != 0) return fail(errno_text(rc));

    std::vector<std::string> strings;
    strings.reserve(request.args.size() + 1);
    strings.push_back(request.program);
    strings.insert(strings.end(), request.args.begin(), request.args.end());
    std::vector<char*> argv;
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    auto const starter = request.search_path ? posix_spawnp : posix_spawn;
    int rc = starter(&pid, request.program.c_str(), &setup.actions_, &setup.attributes_,
                     argv.data(), environ);
    if (rc != 0) return fail(errno_text(rc));
    return pid;
}

void reap_in_background(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

Result<int> wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail(errno_text(errno));
    }
    return status;
}

}  // namespace zv::platform::linux_impl
