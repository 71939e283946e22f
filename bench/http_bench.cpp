// Requests per second of our server against a bare Beast server that sends the same bytes,
// both loaded by wrk over keep-alive loopback connections in the same run. The bare server
// is the transport's own limit; ratio_to_bare is what our router, guard and handlers leave
// of it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <thread>

#include "bare_beast_server.h"
#include "raw_answer.h"
#include "support/test_server.h"
#include "wrk.h"

namespace {

using zv::bench::BareBeastServer;
using zv::bench::HeaderList;
using zv::bench::WrkFigures;
using zv::bench::WrkLoad;

constexpr char kPassword[] = "bench-access-password";
constexpr char kHealthTarget[] = "/api/health";
// A guarded route with a live token: the guard reads the password setting and checks the
// token, the router matches, the handler queries a document that is not there and answers
// its 404 envelope.
constexpr char kGuardedTarget[] = "/api/documents/1/docx";

constexpr unsigned kWrkThreads = 4;
constexpr unsigned kWarmUpSeconds = 1;
constexpr unsigned kRoundSeconds = 2;
// Rounds alternate between the two servers; each keeps its best, which damps the noise of
// other work on the machine.
constexpr int kRounds = 3;
constexpr unsigned kFirstErrorStatus = 400;

std::size_t processors() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// Every answer under load must be the one checked before: no socket errors, and as many
// failure statuses as the answer itself is one.
bool same_answers(const WrkFigures& f, unsigned status) {
    std::uint64_t const expected_failures = status >= kFirstErrorStatus ? f.requests : 0;
    return f.socket_errors == 0 && f.non_success == expected_failures && f.requests > 0;
}

void measure_against_bare(benchmark::State& state, const std::string& target, bool guarded) {
    zv::test::TestServer ours(zv::test::ServerThreads{});
    HeaderList headers;
    if (guarded) {
        ours.set_password(kPassword);
        headers = ours.login(kPassword);
    }

    auto ours_raw = zv::bench::fetch_raw_answer(ours.port(), target, headers);
    if (!ours_raw) return state.SkipWithError(("our server: " + ours_raw.error()).c_str());
    auto answer = zv::bench::parse_answer(*ours_raw);
    if (!answer) return state.SkipWithError(("our answer: " + answer.error()).c_str());
    unsigned const status = answer->status;
    if (guarded && status == 401) return state.SkipWithError("the token was refused");

    BareBeastServer bare(std::move(*answer), processors());
    auto bare_raw = zv::bench::fetch_raw_answer(bare.port(), target, headers);
    if (!bare_raw || *bare_raw != *ours_raw)
        return state.SkipWithError("the bare server does not answer the same bytes");

    WrkLoad ours_load{.port = ours.port(),
                      .target = target,
                      .headers = headers,
                      .connections = static_cast<unsigned>(state.range(0)),
                      .threads = kWrkThreads,
                      .seconds = kWarmUpSeconds};
    WrkLoad bare_load = ours_load;
    bare_load.port = bare.port();
    (void)zv::bench::run_wrk(bare_load);
    (void)zv::bench::run_wrk(ours_load);
    ours_load.seconds = bare_load.seconds = kRoundSeconds;

    double best_ours = 0;
    double best_bare = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto b = zv::bench::run_wrk(bare_load);
            auto o = zv::bench::run_wrk(ours_load);
            if (!b || !o) return state.SkipWithError((b ? o.error() : b.error()).c_str());
            if (!same_answers(*b, status) || !same_answers(*o, status))
                return state.SkipWithError("answers changed or connections failed under load");
            best_bare = std::max(best_bare, b->requests_per_second);
            best_ours = std::max(best_ours, o->requests_per_second);
        }
        // The time column shows the interval between our answers at the best rate.
        state.SetIterationTime(1.0 / best_ours);
    }
    state.counters["status"] = status;
    state.counters["rps_ours"] = best_ours;
    state.counters["rps_bare"] = best_bare;
    state.counters["ratio_to_bare"] = best_bare > 0 ? best_ours / best_bare : 0;
}

void BM_HttpHealth(benchmark::State& state) {
    measure_against_bare(state, kHealthTarget, false);
}

void BM_HttpGuardedGet(benchmark::State& state) {
    measure_against_bare(state, kGuardedTarget, true);
}

// 32 connections, and 256: far more connections than threads must not collapse the rate.
BENCHMARK(BM_HttpHealth)
    ->ArgName("connections")
    ->Arg(32)
    ->Arg(256)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HttpGuardedGet)
    ->ArgName("connections")
    ->Arg(32)
    ->Arg(256)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
