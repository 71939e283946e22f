// The server under hostile load, each figure beside the bound it keeps: a burst of crops of
// huge images (peak memory, guarded GET latency), a spreadsheet of repeated mebibyte cells
// (time, peak memory), 240 wrong logins at once (guarded GET latency, peak memory), and 1,013
// idle connections under an open-file limit of 1024 (health latency).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/upload_test_support.h"
#include "peak_memory.h"
#include "platform/platform.h"
#include "support/blank_png.h"
#include "support/spreadsheet_test_files.h"
#include "support/test_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using zv::test::Headers;
using zv::test::Json;
using zv::test::TestServer;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The highest resident size of this whole process in MiB, with the test server and the benchmark's
// own clients together. The mark does not fall when memory is freed, so the benchmarks reset it
// after their set-up.
double peak_mib() {
    return static_cast<double>(zv::bench::status_kib("VmHWM:")) / 1024.0;
}

// Sends guarded GETs one after another until stopped; the slowest answer, in milliseconds.
class LatencyProbe {
public:
    // Keeps a reference to the server, which must outlive the probe; the benchmarks declare the
    // probe after it.
    LatencyProbe(TestServer& server, Headers auth)
        : thread_([this, &server, auth = std::move(auth)] {
              while (!stop_) {
                  auto const start = Clock::now();
                  auto const r = server.get("/api/companies", auth);
                  double const ms = seconds_since(start) * 1000.0;
                  if (r.status != 200) failures_++;
                  // Loading and then storing is enough here, because only the probe's thread
                  // writes this value.
                  worst_ms_ = std::max(worst_ms_.load(), ms);
                  samples_++;
                  std::this_thread::sleep_for(10ms);
              }
          }) {}
    ~LatencyProbe() { finish(); }
    // Waits for the GET in progress and its pause. It can be called twice: the benchmarks call it
    // before reading the figures, and the destructor's later call finds nothing to join.
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    [[nodiscard]] double worst_ms() const { return worst_ms_; }
    [[nodiscard]] int samples() const { return samples_; }
    [[nodiscard]] int failures() const { return failures_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> worst_ms_{0};
    std::atomic<int> samples_{0};
    std::atomic<int> failures_{0};
    // Declared last, so that the flags and counters exist before the thread first uses them.
    std::thread thread_;
};

// Item 2: 32 crops at once of seals whose 16 KB files decode to 536 MB each.
void BM_CropBurst32(benchmark::State& state) {
    constexpr int kCrops = 32;
    for (auto _ : state) {
        TestServer server(zv::test::ServerThreads{});
        server.set_password("pw");
        auto const auth = server.login("pw");
        // 1,000,000 x 134 is 134 million pixels, and at four bytes each that makes the 536 MB.
        std::string const png = zv::test::blank_png(1'000'000, 134);
        std::vector<std::int64_t> ids;
        for (int i = 0; i < kCrops; ++i) {
            // The multipart headers and the login headers have to travel together, so the lambda
            // joins them into one list.
            auto r = server.request("POST", "/api/seals",
                                    zv::test::multipart_body({{"file", png, "strip.png"}}), [&] {
                                        auto h = zv::test::multipart_headers();
                                        h.insert(h.end(), auth.begin(), auth.end());
                                        return h;
                                    }());
            ids.push_back(r.json()["data"]["id"].get<std::int64_t>());
        }
        // Reset only after all uploads are stored, so that their memory is left out. The value
        // read straight afterwards is the baseline for the growth figure.
        zv::bench::reset_peak();
        double const before = peak_mib();
        LatencyProbe probe(server, auth);
        auto const start = Clock::now();
        // std::launch::async gives each crop its own thread at once. The default policy may put a
        // call off until get(), which would run the crops one by one.
        std::vector<std::future<unsigned>> crops;
        for (auto id : ids)
            crops.push_back(std::async(std::launch::async, [&server, &auth, id] {
                // The rectangle covers the whole image, so no crop gets by with a small part of
                // it.
                Json const body{{"x", 0},   {"y", 0},          {"w", 1'000'000},
                                {"h", 134}, {"print_w_mm", 4}, {"print_h_mm", 846}};
                return server.post("/api/seals/" + std::to_string(id) + "/crop", body, auth).status;
            }));
        int ok = 0, busy = 0;
        // Any status other than 200 is counted as busy, so the two counters always add up to 32.
        for (auto& crop : crops) (crop.get() == 200 ? ok : busy)++;
        // Taken before finish(), which may still wait for a last GET.
        double const elapsed = seconds_since(start);
        probe.finish();
        state.counters["crops_200"] = ok;
        state.counters["crops_500_busy"] = busy;
        state.counters["seconds"] = elapsed;
        state.counters["process_peak_MiB"] = peak_mib();
        state.counters["peak_growth_MiB"] = peak_mib() - before;
        // The bounds are printed beside the figures for comparison; passing one does not make the
        // benchmark fail.
        state.counters["bound_process_MiB"] = 1536;
        state.counters["guarded_get_worst_ms"] = probe.worst_ms();
        state.counters["guarded_get_failures"] = probe.failures();
        state.counters["bound_get_ms"] = 100;
    }
}
BENCHMARK(BM_CropBurst32)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Item 3: a workbook of a few hundred bytes whose repeats would be 16 GiB of text.
void BM_RepeatedTextWorkbook(benchmark::State& state) {
    // One cell element stands for 16,384 cells, and its text element for 1,048,576 spaces: 2^14 x
    // 2^20 = 2^34 bytes, the 16 GiB.
    std::string const ods = zv::test::build_ods(
        R"(<table:table table:name="S"><table:table-row><table:table-cell )"
        R"(table:number-columns-repeated="16384" office:value-type="string"><text:p>)"
        R"(<text:s text:c="1048576"/></text:p></table:table-cell></table:table-row></table:table>)");
    for (auto _ : state) {
        TestServer server(zv::test::ServerThreads{});
        zv::bench::reset_peak();
        double const before = peak_mib();
        auto const start = Clock::now();
        auto const r =
            zv::test::post_form(server, "/api/products/import", {{"file", ods, "repeats.xls"}});
        double const elapsed = seconds_since(start);
        // Being refused is the expected result here; any other status, 200 included, is reported
        // as an error.
        if (r.status != 400) state.SkipWithError("expected 400 读取工作表失败");
        state.counters["file_bytes"] = static_cast<double>(ods.size());
        state.counters["seconds"] = elapsed;
        state.counters["process_peak_MiB"] = peak_mib();
        state.counters["peak_growth_MiB"] = peak_mib() - before;
        state.counters["bound_process_MiB"] = 200;
    }
}
BENCHMARK(BM_RepeatedTextWorkbook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One wrong login from a loopback address of its own (127.0.0.N), so that the per-address
// slowing does not hide the bound on password checks.
unsigned wrong_login_from(std::uint16_t port, int n) {
    int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(0x7F000000u + static_cast<unsigned>(n));
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Stays 0 when binding, connecting or reading fails, so a broken attempt is never taken for a
    // refusal.
    unsigned status = 0;
    // Binding before connecting is what fixes the source address; the port is left at 0 for the
    // system to pick.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
        std::string const body = R"({"password":"wrong"})";
        std::string const request =
            "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
            "application/json\r\nConnection: close\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        // MSG_NOSIGNAL turns a connection the server has already closed into an error; otherwise
        // SIGPIPE would end the whole benchmark.
        [[maybe_unused]] auto const sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char head[16] = {};
        // Reads up to 15 bytes and leaves a zero at the end. In "HTTP/1.1 400 Ba" the status
        // starts at index 9, and stoul stops at the space after 400. More than 12 bytes means that
        // all three digits and that space have arrived.
        if (::recv(fd, head, sizeof head - 1, MSG_WAITALL) > 12) status = std::stoul(head + 9);
    }
    ::close(fd);
    return status;
}

// Item 4: 240 wrong logins at once.
void BM_WrongLogins240(benchmark::State& state) {
    constexpr int kLogins = 240;
    for (auto _ : state) {
        TestServer server(zv::test::ServerThreads{});
        server.set_password("pw");
        // Logged in before the burst, so that the probe's own password check does not have to
        // compete with the wrong ones.
        auto const auth = server.login("pw");
        zv::bench::reset_peak();
        LatencyProbe probe(server, auth);
        auto const start = Clock::now();
        std::vector<std::future<unsigned>> logins;
        for (int i = 0; i < kLogins; ++i)
            logins.push_back(std::async(std::launch::async, [port = server.port(), i] {
                return wrong_login_from(port, 2 + i);
            }));
        int refused = 0;
        // Only a 400 counts, so a total below 240 shows that some logins got another answer or
        // none.
        for (auto& login : logins) refused += login.get() == 400 ? 1 : 0;
        double const elapsed = seconds_since(start);
        probe.finish();
        state.counters["logins_400"] = refused;
        state.counters["seconds"] = elapsed;
        state.counters["process_peak_MiB"] = peak_mib();
        state.counters["bound_process_MiB"] = 300;
        state.counters["guarded_get_worst_ms"] = probe.worst_ms();
        state.counters["guarded_get_samples"] = probe.samples();
        state.counters["bound_get_ms"] = 100;
    }
}
BENCHMARK(BM_WrongLogins240)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Item 5: the real program under an open-file limit of 1024, with 1,013 idle connections.
class LimitedProgram {
public:
    // Runs a copy of the program from a folder of its own, as a child process. An open_files of 0
    // keeps the inherited limit. The folder is named after this process, so only one instance may
    // exist at a time: copy_file throws if the copy is already there.
    explicit LimitedProgram(std::uint64_t open_files) {
        dir_ = fs::temp_directory_path() / ("zv-bounds-exe-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "bin");
        fs::copy_file(ZV_EXECUTABLE, dir_ / "zentavoro");
        std::ofstream(dir_ / "bin" / "xdg-open") << "#!/bin/sh\nexit 0\n";
        fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
        // Chosen before the fork, so that parent and child both know it.
        port_ = free_port();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Sets the hard limit along with the soft one, so that an unprivileged program cannot
            // raise its limit again. This and the environment changes happen in the child only.
            rlimit const limit{open_files, open_files};
            if (open_files != 0) ::setrlimit(RLIMIT_NOFILE, &limit);
            std::string const path = (dir_ / "bin").string() + ":" + std::getenv("PATH");
            ::setenv("PATH", path.c_str(), 1);
            ::setenv("ZENTAVORO_PORT", std::to_string(port_).c_str(), 1);
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            std::freopen("/dev/null", "w", stdout);
            // execl returns only when it fails. _exit then ends the child without running the exit
            // handlers or flushing the buffers it inherited from the benchmark.
            std::string const exe = (dir_ / "zentavoro").string();
            ::execl(exe.c_str(), exe.c_str(), nullptr);
            ::_exit(127);
        }
    }
    ~LimitedProgram() {
        // The check matters: pid_ is -1 when fork failed, and kill(-1) would signal every process
        // this user may signal. The wait reaps the child, and comes before its folder is removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    [[nodiscard]] std::uint16_t port() const { return port_; }

    // The program's peak resident size so far.
    [[nodiscard]] double peak_mib() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        // The line looks like "VmHWM:   204800 kB". Cutting the six characters of the label leaves
        // a number that stod reads up to the unit, here 200 MiB. The result is 0 once the process
        // has gone.
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }

    [[nodiscard]] bool wait_ready() const {
        // Up to 200 tries with 50 ms between them, so it gives up after about ten seconds or more.
        for (int i = 0; i < 200; ++i) {
            if (zv::test::http_request(port_, "GET", "/api/health").status == 200) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

private:
    static std::uint16_t free_port() {
        int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0 in the bind, which makes the system pick a free one; getsockname then
        // reads it back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

    fs::path dir_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

void BM_IdleConnections1013(benchmark::State& state) {
    // If all of them are accepted, 1024 - 1013 = 11 descriptors remain for everything else the
    // program has open.
    constexpr int kIdle = 1013;
    (void)zv::platform::raise_open_file_limit();  // the clients' side needs its descriptors
    for (auto _ : state) {
        LimitedProgram program(1024);
        if (!program.wait_ready()) {
            state.SkipWithError("the program did not start");
            return;
        }
        std::vector<int> idle;
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(program.port());
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < kIdle; ++i) {
            int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
            // Only sockets that connected are kept, so the idle_connections counter shows how many
            // were really held.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0)
                idle.push_back(fd);
            else
                ::close(fd);
        }
        // The system can complete a connect before the program accepts it, so this gives the
        // program time to take the connections in.
        std::this_thread::sleep_for(500ms);
        auto const start = Clock::now();
        auto const health = zv::test::http_request(program.port(), "GET", "/api/health");
        double const elapsed = seconds_since(start);
        // Closed only after the health request has been answered, since that request is meant to
        // meet them all open.
        for (int fd : idle) ::close(fd);
        state.counters["idle_connections"] = static_cast<double>(idle.size());
        state.counters["health_status"] = health.status;
        state.counters["health_seconds"] = elapsed;
        state.counters["bound_seconds"] = 1;
    }
}
BENCHMARK(BM_IdleConnections1013)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Item 5, bodies: 64 uploads of 10 MiB at once to the real program; what it buffers is bounded
// by the shared body budget (256 MiB), not by the number of clients.
void BM_UploadBurst64(benchmark::State& state) {
    constexpr int kUploads = 64;
    // Built once, and all the uploading threads read this same string. It lives in the benchmark's
    // process, so it does not show in the program's peak.
    std::string const body =
        zv::test::multipart_body({{"file", std::string(10u << 20, 'x'), "notes.txt"}});
    for (auto _ : state) {
        // No file limit here, as this benchmark is about memory.
        LimitedProgram program(0);
        if (!program.wait_ready()) {
            state.SkipWithError("the program did not start");
            return;
        }
        // The child's peak is not reset, so this records what starting up alone had reached, for
        // comparison with the later figure.
        double const before = program.peak_mib();
        auto const start = Clock::now();
        std::vector<std::future<unsigned>> uploads;
        for (int i = 0; i < kUploads; ++i)
            uploads.push_back(std::async(std::launch::async, [&] {
                return zv::test::http_request(program.port(), "POST", "/api/seals", body,
                                              zv::test::multipart_headers())
                    .status;
            }));
        int answered = 0;
        for (auto& upload : uploads) answered += upload.get() == 400 ? 1 : 0;
        state.counters["uploads_answered_400"] = answered;
        state.counters["seconds"] = seconds_since(start);
        state.counters["program_peak_MiB"] = program.peak_mib();
        state.counters["program_at_start_MiB"] = before;
        state.counters["bound_bodies_MiB"] = 256;
        // 64 x 10 = 640 MiB if every body were held at once; a budget of 256 MiB has room for 25
        // whole ones.
        state.counters["unbounded_bodies_MiB"] = kUploads * 10.0;
    }
}
BENCHMARK(BM_UploadBurst64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
