// Requests per second of our server against a bare Beast server that sends the same bytes,
// both loaded by wrk over keep-alive loopback connections in the same run. The bare server
// is the transport's own limit; ratio_to_bare is what our router, guard and handlers leave
// of it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "api/static_assets.h"
#include "bare_beast_server.h"
#include "raw_answer.h"
#include "support/test_server.h"
#include "wrk.h"

namespace {

using zv::Result;
using zv::bench::BareBeastServer;
using zv::bench::HeaderList;
using zv::bench::WrkFigures;
using zv::bench::WrkLoad;

constexpr char kPassword[] = "bench-access-password";
constexpr char kHealthTarget[] = "/api/health";
// A guarded route with a live token: the guard reads the password setting and checks the
// token, the handler lists the companies (one stored row) from the database.
constexpr char kGuardedTarget[] = "/api/companies";
constexpr char kCompanyName[] = "宁波海曙贸易有限公司";
constexpr char kCompanyNameEn[] = "NINGBO HAISHU TRADING CO., LTD.";

constexpr unsigned kWrkThreads = 4;
constexpr unsigned kWarmUpSeconds = 1;
constexpr unsigned kRoundSeconds = 1;
// Each round loads both servers back to back (which one first alternates), so that the two
// figures of a round see the same machine; the medians over the rounds damp the noise of
// other work on it.
constexpr int kRounds = 7;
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

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);  // both servers' threads; wrk is a child, not counted
    auto const seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Measured {
    double requests_per_second = 0;
    // Processor time the server spent per answer: less sensitive than the rate to other
    // work on the machine.
    double cpu_us_per_request = 0;
};

Result<Measured> measure(const WrkLoad& load, unsigned status) {
    double const cpu_before = process_cpu_seconds();
    auto figures = zv::bench::run_wrk(load);
    double const cpu = process_cpu_seconds() - cpu_before;
    if (!figures) return zv::fail(std::move(figures).error());
    if (!same_answers(*figures, status))
        return zv::fail("answers changed or connections failed under load");
    return Measured{figures->requests_per_second,
                    cpu * 1e6 / static_cast<double>(figures->requests)};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The figures of every round, for both servers.
struct Rounds {
    std::vector<double> ours_rate, bare_rate, ratio, ours_cpu, bare_cpu;
    void add(const Measured& ours, const Measured& bare) {
        ours_rate.push_back(ours.requests_per_second);
        bare_rate.push_back(bare.requests_per_second);
        ratio.push_back(ours.requests_per_second / bare.requests_per_second);
        ours_cpu.push_back(ours.cpu_us_per_request);
        bare_cpu.push_back(bare.cpu_us_per_request);
    }
};

void measure_against_bare(benchmark::State& state, const std::string& target, bool guarded) {
    zv::test::TestServer ours(zv::test::ServerThreads{});
    HeaderList headers;
    if (guarded) {
        ours.set_password(kPassword);
        headers = ours.login(kPassword);
        auto const created = ours.post(
            kGuardedTarget, {{"name", kCompanyName}, {"name_en", kCompanyNameEn}}, headers);
        if (created.status != 200) return state.SkipWithError("the company was not stored");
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
    (void)zv::bench::run_wrk(bare_load);  // warm-up: connections, caches, the pool
    (void)zv::bench::run_wrk(ours_load);
    ours_load.seconds = bare_load.seconds = kRoundSeconds;

    Rounds rounds;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bool const bare_first = round % 2 == 0;
            auto first = measure(bare_first ? bare_load : ours_load, status);
            auto second = measure(bare_first ? ours_load : bare_load, status);
            if (!first || !second)
                return state.SkipWithError((first ? second.error() : first.error()).c_str());
            auto const& bare_figures = bare_first ? *first : *second;
            auto const& ours_figures = bare_first ? *second : *first;
            rounds.add(ours_figures, bare_figures);
        }
        // The time column shows the interval between our answers at the median rate.
        state.SetIterationTime(1.0 / median(rounds.ours_rate));
    }
    state.counters["status"] = status;
    state.counters["rps_ours"] = median(rounds.ours_rate);
    state.counters["rps_bare"] = median(rounds.bare_rate);
    state.counters["ratio_to_bare"] = median(rounds.ratio);
    state.counters["cpu_us_ours"] = median(rounds.ours_cpu);
    state.counters["cpu_us_bare"] = median(rounds.bare_cpu);
}

// The embedded main script of the web interface, the largest file the first page loads.
std::string main_script_target() {
    for (auto const& asset : zv::api::web_asset_table()) {
        std::string const path(asset.path);
        if (path.starts_with("assets/index-") && path.ends_with(".js")) return "/" + path;
    }
    return "/assets/missing.js";
}

void BM_HttpHealth(benchmark::State& state) {
    measure_against_bare(state, kHealthTarget, false);
}

void BM_HttpGuardedGet(benchmark::State& state) {
    measure_against_bare(state, kGuardedTarget, true);
}

void BM_StaticMainScript(benchmark::State& state) {
    measure_against_bare(state, main_script_target(), false);
}

// The guarded list while imports of a 20,000-row file run back to back on the pool, against
// the same list with nothing else running: long work must leave short reads their speed.
std::string import_body(const std::string& boundary) {
    std::string body = "--" + boundary +
                       "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"p.csv\"\r\n"
                       "Content-Type: text/csv\r\n\r\n名称,规格,HS,单位,单价\n";
    for (int i = 0; i < 20'000; ++i)
        body += "Product " + std::to_string(i) + ",M" + std::to_string(i % 40) + ",7318,pcs,1.5\n";
    return body + "\r\n--" + boundary + "--\r\n";
}

void BM_HttpGuardedGetDuringImport(benchmark::State& state) {
    zv::test::TestServer ours(zv::test::ServerThreads{});
    ours.set_password(kPassword);
    HeaderList const headers = ours.login(kPassword);
    auto const created = ours.post(kGuardedTarget, {{"name", kCompanyName}}, headers);
    if (created.status != 200) return state.SkipWithError("the company was not stored");
    std::string const boundary = "----zvbench";
    std::string const body = import_body(boundary);
    HeaderList import_headers = headers;
    import_headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);

    WrkLoad load{.port = ours.port(),
                 .target = kGuardedTarget,
                 .headers = headers,
                 .connections = 32,
                 .threads = kWrkThreads,
                 .seconds = kRoundSeconds};
    (void)zv::bench::run_wrk(load);  // warm-up
    std::vector<double> quiet, busy;
    std::atomic<int> imports{0};
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto alone = measure(load, 200);
            if (!alone) return state.SkipWithError(alone.error().c_str());
            quiet.push_back(alone->requests_per_second);
            std::atomic<bool> stop{false};
            std::thread importer([&] {
                while (!stop) {
                    auto r = zv::test::http_request(ours.port(), "POST", "/api/products/import",
                                                    body, import_headers);
                    if (r.status == 200) ++imports;
                }
            });
            auto during = measure(load, 200);
            stop = true;
            importer.join();
            if (!during) return state.SkipWithError(during.error().c_str());
            busy.push_back(during->requests_per_second);
        }
        state.SetIterationTime(1.0 / median(busy));
    }
    state.counters["rps_alone"] = median(quiet);
    state.counters["rps_during_import"] = median(busy);
    state.counters["ratio_during_to_alone"] = median(busy) / median(quiet);
    state.counters["imports"] = imports.load();
}
BENCHMARK(BM_HttpGuardedGetDuringImport)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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

BENCHMARK(BM_StaticMainScript)
    ->ArgName("connections")
    ->Arg(32)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
