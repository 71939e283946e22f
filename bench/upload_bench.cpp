// Uploads: a multipart body sent to the import route (a file whose name the route refuses once
// it has read the whole body, so the time is the transport's), against a bare Beast server
// with as many I/O threads reading the same bytes in the same run. The reads the server makes
// for the body are counted by wrapping the socket calls of this executable (see
// CMakeLists.txt).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bare_beast_server.h"
#include "raw_answer.h"
#include "support/test_server.h"

namespace {

std::atomic<std::uint64_t> g_socket_reads{0};

}  // namespace

// Every receive the servers of this executable make goes through here.
extern "C" {
ssize_t __real_recv(int fd, void* buffer, size_t size, int flags);
ssize_t __real_recvmsg(int fd, msghdr* message, int flags);
ssize_t __wrap_recv(int fd, void* buffer, size_t size, int flags) {
    g_socket_reads.fetch_add(1, std::memory_order_relaxed);
    return __real_recv(fd, buffer, size, flags);
}
ssize_t __wrap_recvmsg(int fd, msghdr* message, int flags) {
    g_socket_reads.fetch_add(1, std::memory_order_relaxed);
    return __real_recvmsg(fd, message, flags);
}
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTarget[] = "/api/products/import";
constexpr char kBoundary[] = "----zvbenchboundary";
constexpr int kRounds = 9;

std::string upload_request(std::size_t file_bytes) {
    std::string body = std::string("--") + kBoundary +
                       "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\n";
    body.append(file_bytes, 'x');
    body += std::string("\r\n--") + kBoundary + "--\r\n";
    return std::string("POST ") + kTarget +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: multipart/form-data; boundary=" +
           kBoundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends the request on a fresh connection and reads the answer to its end (the server
// closes); read(2) on this side, so that only the server's receives are counted.
std::string send_request(std::uint16_t port, const std::string& request) {
    int const fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < request.size()) {
            ssize_t const n = write(fd, request.data() + sent, request.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        char chunk[4096];
        while (true) {
            ssize_t const n = read(fd, chunk, sizeof chunk);
            if (n <= 0) break;
            answer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return answer;
}

struct Upload {
    double seconds = 0;
    std::uint64_t reads = 0;
    std::string answer;
};

Upload upload(std::uint16_t port, const std::string& request) {
    std::uint64_t const reads_before = g_socket_reads.load();
    auto const start = Clock::now();
    Upload u;
    u.answer = send_request(port, request);
    u.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    u.reads = g_socket_reads.load() - reads_before;
    return u;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Arg: the file's size in bytes.
void BM_Upload(benchmark::State& state) {
    auto const file_bytes = static_cast<std::size_t>(state.range(0));
    std::string const request = upload_request(file_bytes);
    zv::test::TestServer ours(zv::test::ServerThreads{});
    Upload const first = upload(ours.port(), request);
    auto answer = zv::bench::parse_answer(first.answer);
    if (!answer || answer->status != 400)
        return state.SkipWithError("our server did not answer the upload with its refusal");
    zv::bench::BareBeastServer bare(
        std::move(*answer), std::max(1u, std::thread::hardware_concurrency()), 2 * file_bytes);
    if (upload(bare.port(), request).answer.empty())
        return state.SkipWithError("the bare server did not answer");
    // Warm-up: every I/O thread of both servers serves an upload before the measured rounds
    // (its event loop, its own database connection, its memory), as they are in steady use.
    for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i) {
        (void)upload(ours.port(), request);
        (void)upload(bare.port(), request);
    }

    std::vector<double> ours_s, bare_s, ratio, reads;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bool const bare_first = round % 2 == 0;
            Upload const a = upload(bare_first ? bare.port() : ours.port(), request);
            Upload const b = upload(bare_first ? ours.port() : bare.port(), request);
            Upload const& o = bare_first ? b : a;
            Upload const& p = bare_first ? a : b;
            ours_s.push_back(o.seconds);
            bare_s.push_back(p.seconds);
            ratio.push_back(o.seconds / p.seconds);
            reads.push_back(static_cast<double>(o.reads));
        }
        state.SetIterationTime(median(ours_s));
    }
    state.counters["ours_ms"] = median(ours_s) * 1e3;
    state.counters["bare_ms"] = median(bare_s) * 1e3;
    state.counters["ratio_to_bare"] = median(ratio);
    state.counters["server_reads"] = median(reads);
}

// 2 MB (the reads are counted) and 10 MiB (the largest upload a route takes).
BENCHMARK(BM_Upload)
    ->ArgName("bytes")
    ->Arg(2'000'000)
    ->Arg(10 * 1024 * 1024)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
