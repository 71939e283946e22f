// Start-up: from exec to the first answered GET /api/health, for the program (a copy in a
// folder of its own, its database already made by an earlier start, no display) and for a
// bare Beast process answering the same route, started back to back in the same run.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 9;
constexpr auto kGiveUp = std::chrono::seconds(10);
constexpr auto kRetry = std::chrono::microseconds(200);
constexpr char kHealthRequest[] = "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::uint16_t free_port() {
    int const fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// One GET on a fresh connection; true once an answer beginning "HTTP/1.1 200" came back.
bool health_answered(std::uint16_t port) {
    int const fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        write(fd, kHealthRequest, sizeof kHealthRequest - 1) ==
            static_cast<ssize_t>(sizeof kHealthRequest - 1)) {
        char head[16] = {};
        answered = read(fd, head, 12) == 12 && std::string(head, 12) == "HTTP/1.1 200";
    }
    close(fd);
    return answered;
}

// Starts the program with its output discarded; the time to its first answer, or a negative
// value when it gave none.
double seconds_to_first_answer(std::vector<std::string> args, std::vector<std::string> env,
                               std::uint16_t port) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto const start = Clock::now();
    pid_t pid = 0;
    int const spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    double seconds = -1;
    while (Clock::now() - start < kGiveUp) {
        if (health_answered(port)) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(kRetry);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds;
}

// The environment without a display, so that the program takes its no-tray path.
std::vector<std::string> environment_without_display(std::uint16_t port) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string const entry = *e;
        if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
            entry.starts_with("ZENTAVORO_PORT="))
            continue;
        env.push_back(entry);
    }
    env.push_back("ZENTAVORO_PORT=" + std::to_string(port));
    return env;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_StartToFirstAnswer(benchmark::State& state) {
    zv::test::TempDir folder;
    auto const program = folder.path() / "zentavoro";
    std::filesystem::copy_file(ZV_PROGRAM_PATH, program);
    auto const run_program = [&] {
        std::uint16_t const port = free_port();
        return seconds_to_first_answer({program.string()}, environment_without_display(port), port);
    };
    auto const run_bare = [&] {
        std::uint16_t const port = free_port();
        return seconds_to_first_answer({ZV_BARE_PROCESS_PATH, std::to_string(port)},
                                       environment_without_display(port), port);
    };
    // The first start makes the database; the measured ones open it, as every later start does.
    if (run_program() < 0) return state.SkipWithError("the program gave no answer");
    if (run_bare() < 0) return state.SkipWithError("the bare process gave no answer");

    std::vector<double> ours, bare, ratio;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bool const bare_first = round % 2 == 0;
            double const a = bare_first ? run_bare() : run_program();
            double const b = bare_first ? run_program() : run_bare();
            double const o = bare_first ? b : a;
            double const p = bare_first ? a : b;
            if (o < 0 || p < 0) return state.SkipWithError("a start gave no answer");
            ours.push_back(o);
            bare.push_back(p);
            ratio.push_back(o / p);
        }
        state.SetIterationTime(median(ours));
    }
    state.counters["ours_ms"] = median(ours) * 1e3;
    state.counters["bare_ms"] = median(bare) * 1e3;
    state.counters["ratio_to_bare"] = median(ratio);
}
BENCHMARK(BM_StartToFirstAnswer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
