/*
 * Runs a piece of work in a forked child and passes the growth of its peak memory back through a
 * pipe as decimal text. The child resets its peak, notes its resident size and only then starts
 * the work. The parent reads the text, reaps the child and accepts the number only after a clean
 * exit.
 */
#include "peak_memory.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string>

namespace zv::bench {

std::size_t status_kib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stoul(line.substr(std::string(key).size()));
    return 0;
}

void reset_peak() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::optional<std::size_t> peak_growth_kib(const std::function<bool()>& work) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return std::nullopt;
    pid_t const child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        reset_peak();
        std::size_t const before = status_kib("VmRSS:");
        bool const ok = work();
        std::size_t const peak = status_kib("VmHWM:");
        // A failure sends nothing, so the parent reads 0 bytes; a peak below the start gives 0
        // instead of wrapping round.
        std::string const text = ok ? std::to_string(peak > before ? peak - before : 0) : "";
        [[maybe_unused]] auto const written = ::write(pipe_fds[1], text.data(), text.size());
        ::_exit(ok ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    std::array<char, 64> text{};
    auto const n = ::read(pipe_fds[0], text.data(), text.size() - 1);
    ::close(pipe_fds[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    if (child < 0 || n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return std::stoul(text.data());
}

}  // namespace zv::bench
