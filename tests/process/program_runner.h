#pragma once
// Runs the built executable from a temporary folder of its own, with a fake xdg-open first on
// PATH and no display, and collects what it writes.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace zv::test {

inline constexpr std::chrono::seconds kOutputTimeout{90};

class ProgramRunner {
public:
    ProgramRunner();  // prepares the folder; start() runs the program
    ~ProgramRunner();
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_.path(); }
    [[nodiscard]] std::filesystem::path data_dir() const { return folder() / "data"; }

    // Environment overrides for the next start; std::nullopt removes a variable.
    void set_env(const std::string& name, std::optional<std::string> value);
    // May be called again once the program has ended, on the same folder.
    void start(const std::vector<std::string>& args = {});

    // Waits (generously) until the stream holds the text.
    [[nodiscard]] bool wait_for_stdout(const std::string& text);
    [[nodiscard]] bool wait_for_stderr(const std::string& text);
    // Waits until the fake xdg-open recorded this many calls; one argument list per line.
    [[nodiscard]] std::vector<std::string> wait_for_opened(std::size_t count);

    [[nodiscard]] pid_t pid() const { return pid_; }   // -1 before start()
    [[nodiscard]] std::optional<int> wait_for_exit();  // the exit code, none on time-out
    [[nodiscard]] bool running();
    void kill_and_collect();  // ends the program and reads its streams to their end

    [[nodiscard]] std::string stdout_text();
    [[nodiscard]] std::string stderr_text();

private:
    struct Stream {
        int fd = -1;
        std::string text;
        std::thread reader;
    };
    void read_into(Stream& stream);
    [[nodiscard]] bool wait_for(Stream& stream, const std::string& text);

    TempDir folder_;
    std::filesystem::path opened_log_;
    std::map<std::string, std::optional<std::string>> env_overrides_;
    pid_t pid_ = -1;
    std::optional<int> exit_code_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Stream out_;
    Stream err_;
};

// A port free on every IPv4 interface whose next port is free too, outside the range the
// system hands out on its own.
[[nodiscard]] std::uint16_t free_port_pair();

// Listens on 0.0.0.0:port for as long as it lives, as another program would.
class PortHolder {
public:
    explicit PortHolder(std::uint16_t port);
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    [[nodiscard]] bool holding() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Sends one GET and returns the status line, "" when nothing answered.
[[nodiscard]] std::string http_status_line(std::uint16_t port, const std::string& path);

// The file names of the shared libraries the process has mapped, each once.
[[nodiscard]] std::vector<std::string> mapped_libraries(pid_t pid);
// Whether one of them begins with `prefix` ("libcurl.so").
[[nodiscard]] bool maps_library(pid_t pid, std::string_view prefix);

}  // namespace zv::test
