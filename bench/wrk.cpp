/*
 * Turns a load description into a wrk command line, runs it as a child process and picks the
 * figures out of the text it prints. run_wrk builds the arguments, collects the child's output
 * through a pipe until the child has ended, and only then hands the text to parse_wrk_output,
 * which starts no process and works on any text. Failures travel back as Result values, and a
 * parse failure carries the captured text along so that its cause can be read.
 */
#include "wrk.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

extern char** environ;

namespace zv::bench {

namespace {

constexpr char kWrkProgram[] = "wrk";
constexpr std::string_view kRateLabel = "Requests/sec:";
// Searched for inside the line, not at its start, because the number stands before this label; the
// other labels come before their numbers.
constexpr std::string_view kRequestsLabel = " requests in ";
constexpr std::string_view kNonSuccessLabel = "Non-2xx or 3xx responses:";
constexpr std::string_view kSocketErrorsLabel = "Socket errors:";
constexpr std::size_t kReadChunk = 4096;

std::string_view trim_left(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// from_chars skips no leading blanks, hence the trim. It stops at the first character that cannot
// belong to the number, so "90 requests in 3.00s" gives 90. On failure out keeps its earlier
// value.
template <class T>
bool parse_number(std::string_view text, T& out) {
    text = trim_left(text);
    auto const [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end != text.data();
}

// "connect 0, read 1, write 0, timeout 2" summed.
std::uint64_t sum_of_counts(std::string_view text) {
    std::uint64_t total = 0;
    while (!text.empty()) {
        auto const comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        // After the last part there is no comma, so the rest becomes empty and the loop ends.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        part = trim_left(part);
        auto const space = part.find(' ');
        std::uint64_t count = 0;
        // The count follows the first blank after the word: " read 1" is trimmed to "read 1", and
        // "1" is parsed. The four counts of the example above add up to 3. A part without a blank
        // or a number adds nothing.
        if (space != std::string_view::npos && parse_number(part.substr(space + 1), count))
            total += count;
    }
    return total;
}

std::vector<std::string> wrk_arguments(const WrkLoad& load) {
    // wrk refuses to run with more threads than connections, so the thread count is capped: 4
    // threads and 2 connections give "-t2 -c2".
    std::vector<std::string> args = {
        kWrkProgram,
        "-t" + std::to_string(std::min(load.threads, load.connections)),
        "-c" + std::to_string(load.connections),
        "-d" + std::to_string(load.seconds) + "s",
    };
    for (auto const& [name, value] : load.headers) {
        // Flag and value are separate arguments and no shell reads them, so a header value needs
        // no quoting.
        args.emplace_back("-H");
        args.push_back(name + ": " + value);
    }
    args.push_back("http://127.0.0.1:" + std::to_string(load.port) + load.target);
    return args;
}

// Runs the program with its standard output and error in one pipe; what it printed.
Result<std::string> run_captured(const std::vector<std::string>& args) {
    int fds[2];
    // Only the child's copies on its standard streams stay open in wrk.
    if (pipe2(fds, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copies without the close-on-exec flag, so they survive into wrk while the
    // pipe's original descriptors do not.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    // The pointers refer to the strings in args, which must stay unchanged until the spawn
    // returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for the program and returns the error number itself, which is why the message
    // below uses spawned and not errno.
    int const spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the read loop: while it is open, read never reports
    // end of file and the loop would hang.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return fail(std::string("cannot start wrk: ") + std::strerror(spawned));
    }

    std::string output;
    char chunk[kReadChunk];
    // The pipe is drained before waiting for the child. In the other order a child that fills the
    // pipe would block on its write and never exit.
    while (true) {
        ssize_t const n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(chunk, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal counts as failed too; the message includes its output, which
    // holds what wrk wrote to standard error.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("wrk failed: " + output);
    return output;
}

}  // namespace

Result<WrkFigures> parse_wrk_output(std::string_view output) {
    WrkFigures figures;
    bool has_rate = false;
    while (!output.empty()) {
        auto const newline = output.find('\n');
        std::string_view const line = trim_left(output.substr(0, newline));
        output =
            newline == std::string_view::npos ? std::string_view() : output.substr(newline + 1);
        if (line.starts_with(kRateLabel)) {
            has_rate = parse_number(line.substr(kRateLabel.size()), figures.requests_per_second);
        } else if (line.starts_with(kNonSuccessLabel)) {
            (void)parse_number(line.substr(kNonSuccessLabel.size()), figures.non_success);
        } else if (line.starts_with(kSocketErrorsLabel)) {
            figures.socket_errors = sum_of_counts(line.substr(kSocketErrorsLabel.size()));
        } else if (line.find(kRequestsLabel) != std::string_view::npos) {
            (void)parse_number(line, figures.requests);
        }
    }
    // Only the rate is required. wrk prints the lines for refused answers and socket errors only
    // when there are some, so their absence leaves zeros. The flag tells a missing rate from a
    // printed rate of 0.
    if (!has_rate) return fail("wrk printed no request rate");
    return figures;
}

Result<WrkFigures> run_wrk(const WrkLoad& load) {
    auto output = run_captured(wrk_arguments(load));
    if (!output) return fail(std::move(output).error());
    auto figures = parse_wrk_output(*output);
    if (!figures) return fail(figures.error() + ": " + *output);
    return figures;
}

}  // namespace zv::bench
