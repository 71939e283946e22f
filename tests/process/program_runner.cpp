#include "process/program_runner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "support/platform_test_env.h"

extern char** environ;

namespace zv::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRemovedVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "ZENTAVORO_PORT",
                                             "SPDLOG_LEVEL", "NO_COLOR"};

// The executable beside its own data folder: a hard link where possible, else a copy.
void place_executable(const fs::path& folder) {
    auto const target = folder / "zentavoro";
    std::error_code error;
    fs::create_hard_link(ZV_EXECUTABLE, target, error);
    if (error) fs::copy_file(ZV_EXECUTABLE, target);
}

[[nodiscard]] sockaddr_in any_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return address;
}

[[nodiscard]] int listen_on(std::uint16_t port) {
    int const fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    auto const address = any_address(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Ports the tests pick from lie below those the system hands out for port 0 and outgoing
// connections, so no server or client of another test running beside takes them meanwhile.
constexpr int kFirstTestPort = 20000;

[[nodiscard]] int first_automatic_port() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    if (range >> low && low > kFirstTestPort + 2) return low;
    return 32768;
}

}  // namespace

ProgramRunner::ProgramRunner() : opened_log_(folder() / "opened.txt") {
    place_executable(folder());
    auto const fake_bin = folder() / "fake-bin";
    fs::create_directory(fake_bin);
    test::write_script(fake_bin / "xdg-open", "echo \"$*\" >> '" + opened_log_.string() + "'\n");
    char const* path = std::getenv("PATH");
    env_overrides_["PATH"] = fake_bin.string() + ":" + (path ? path : "/usr/bin:/bin");
    for (auto const* name : kRemovedVariables) env_overrides_[name] = std::nullopt;
}

ProgramRunner::~ProgramRunner() {
    kill_and_collect();
}

void ProgramRunner::set_env(const std::string& name, std::optional<std::string> value) {
    env_overrides_[name] = std::move(value);
}

void ProgramRunner::start(const std::vector<std::string>& args) {
    {
        // A second start after the program ended: a new run with streams of its own.
        std::lock_guard lock(mutex_);
        exit_code_.reset();
        out_.text.clear();
        err_.text.clear();
    }
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string const text = *entry;
        if (!env_overrides_.contains(text.substr(0, text.find('=')))) env.push_back(text);
    }
    for (auto const& [name, value] : env_overrides_)
        if (value) env.push_back(name + "=" + *value);

    std::vector<std::string> argv_text{(folder() / "zentavoro").string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out_pipe[2];
    int err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder().c_str());
    int const rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (rc != 0) throw std::runtime_error("posix_spawn failed");

    out_.fd = out_pipe[0];
    err_.fd = err_pipe[0];
    out_.reader = std::thread([this] { read_into(out_); });
    err_.reader = std::thread([this] { read_into(err_); });
}

void ProgramRunner::read_into(Stream& stream) {
    char buffer[4096];
    while (true) {
        ssize_t const n = read(stream.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        stream.text.append(buffer, static_cast<std::size_t>(n));
        changed_.notify_all();
    }
    close(stream.fd);
}

bool ProgramRunner::wait_for(Stream& stream, const std::string& text) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kOutputTimeout,
                             [&] { return stream.text.find(text) != std::string::npos; });
}

bool ProgramRunner::wait_for_stdout(const std::string& text) {
    return wait_for(out_, text);
}
bool ProgramRunner::wait_for_stderr(const std::string& text) {
    return wait_for(err_, text);
}

std::vector<std::string> ProgramRunner::wait_for_opened(std::size_t count) {
    std::vector<std::string> lines;
    (void)test::wait_until(
        [&] {
            lines.clear();
            std::string const text = test::read_file(opened_log_);
            std::size_t start = 0;
            for (auto end = text.find('\n'); end != std::string::npos;
                 start = end + 1, end = text.find('\n', start))
                lines.push_back(text.substr(start, end - start));
            return lines.size() >= count;
        },
        kOutputTimeout);
    return lines;
}

bool ProgramRunner::running() {
    if (pid_ < 0 || exit_code_) return false;
    int status = 0;
    pid_t const done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

std::optional<int> ProgramRunner::wait_for_exit() {
    (void)test::wait_until([&] { return !running(); }, kOutputTimeout);
    return exit_code_;
}

void ProgramRunner::kill_and_collect() {
    if (running()) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        exit_code_ = 128 + SIGKILL;
    }
    if (out_.reader.joinable()) out_.reader.join();
    if (err_.reader.joinable()) err_.reader.join();
}

std::string ProgramRunner::stdout_text() {
    std::lock_guard lock(mutex_);
    return out_.text;
}

std::string ProgramRunner::stderr_text() {
    std::lock_guard lock(mutex_);
    return err_.text;
}

std::uint16_t free_port_pair() {
    std::uniform_int_distribution<int> pick(kFirstTestPort, first_automatic_port() - 2);
    std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto const port = static_cast<std::uint16_t>(pick(random));
        int const first = listen_on(port);
        if (first < 0) continue;
        int const second = listen_on(static_cast<std::uint16_t>(port + 1));
        close(first);
        if (second >= 0) {
            close(second);
            return port;
        }
    }
    throw std::runtime_error("no free pair of ports");
}

PortHolder::PortHolder(std::uint16_t port) : fd_(listen_on(port)) {}
PortHolder::~PortHolder() {
    if (fd_ >= 0) close(fd_);
}

std::string http_status_line(std::uint16_t port, const std::string& path) {
    int const fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        std::string const request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[1024];
            ssize_t n;
            while (response.find("\r\n") == std::string::npos &&
                   (n = recv(fd, buffer, sizeof buffer, 0)) > 0)
                response.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return response.substr(0, response.find("\r\n"));
}

std::vector<std::string> mapped_libraries(pid_t pid) {
    std::vector<std::string> libraries;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        auto const slash = line.rfind('/');
        if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
        auto name = line.substr(slash + 1);
        if (std::find(libraries.begin(), libraries.end(), name) == libraries.end())
            libraries.push_back(std::move(name));
    }
    return libraries;
}

bool maps_library(pid_t pid, std::string_view prefix) {
    auto const libraries = mapped_libraries(pid);
    return std::any_of(libraries.begin(), libraries.end(),
                       [&](const std::string& name) { return name.starts_with(prefix); });
}

}  // namespace zv::test
