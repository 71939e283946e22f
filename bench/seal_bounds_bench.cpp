// Seal crops of hostile images: tiny files whose decoded pixels fill the decoding limit. Each
// prints its time and its peak memory (measured in a child process) beside the bound the
// crop keeps: an answer within 2 s, a peak under 1.5 times the decoded image.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "peak_memory.h"
#include "services/seal_image/process_seal_image.h"
#include "support/blank_png.h"

namespace {

namespace fs = std::filesystem;
namespace si = zv::services::seal_image;

constexpr double kBoundSeconds = 2.0;
constexpr double kBoundPeakPerDecoded = 1.5;

struct Hostile {
    const char* file;
    std::uint32_t width;
    std::uint32_t height;
    std::int32_t rotate;
    si::PixelSize target;
};

// 1,000,000 x 134 cropped whole to 4 x 846 mm; 16384 x 8192 turned by 90 degrees to 40 mm;
// the same turned to 200 mm, with no pre-shrinking at all (beyond the work budget).
constexpr Hostile kStrip{"strip.png", 1'000'000, 134, 0, {94, 19984}};
constexpr Hostile kTurned{"turned.png", 16384, 8192, 90, {945, 945}};
constexpr Hostile kTurnedLarge{"turned.png", 16384, 8192, 90, {4724, 4724}};

// The folder of the files, removed when the benchmarks end.
struct BenchDir {
    fs::path path;
    BenchDir()
        : path(fs::temp_directory_path() / ("zv-seal-bounds-" + std::to_string(::getpid()))) {
        fs::create_directories(path);
    }
    ~BenchDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& bench_dir() {
    static BenchDir const dir;
    return dir.path;
}

fs::path source_of(const Hostile& h) {
    auto const path = bench_dir() / h.file;
    if (!fs::exists(path))
        std::ofstream(path, std::ios::binary) << zv::test::blank_png(h.width, h.height);
    return path;
}

si::CropOptions options_of(const Hostile& h) {
    si::CropOptions options;
    options.rect = {0, 0, h.width, h.height};
    options.rotate = h.rotate;
    return options;
}

// Times one crop and measures its peak; a crop refused by the work budget (400 "打印尺寸过大",
// the answer for work beyond it) is timed as well.
void run_hostile(benchmark::State& state, const Hostile& h) {
    auto const source = source_of(h);
    auto const target = bench_dir() / "final.png";
    double seconds = 0;
    unsigned status = 200;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        auto result = si::produce_seal_png(source, options_of(h), h.target, target);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        status = result ? 200 : result.error().status;
        if (!result && status != 400) {
            state.SkipWithError(result.error().message.c_str());
            return;
        }
    }
    state.counters["answer_status"] = status;
    state.counters["file_KiB"] = static_cast<double>(fs::file_size(source)) / 1024.0;
    state.counters["seconds"] = seconds;
    state.counters["bound_seconds"] = kBoundSeconds;
    if (status != 200) return;
    auto const growth = zv::bench::peak_growth_kib([&] {
        return static_cast<bool>(si::produce_seal_png(source, options_of(h), h.target, target));
    });
    if (!growth) {
        state.SkipWithError("the measuring child failed");
        return;
    }
    double const decoded_kib = static_cast<double>(h.width) * h.height * 4 / 1024.0;
    state.counters["peak_per_decoded"] = static_cast<double>(*growth) / decoded_kib;
    state.counters["bound_peak_per_decoded"] = kBoundPeakPerDecoded;
}

void BM_HostileStripCrop(benchmark::State& state) {
    run_hostile(state, kStrip);
}
BENCHMARK(BM_HostileStripCrop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_HostileTurnedCrop(benchmark::State& state) {
    run_hostile(state, kTurned);
}
BENCHMARK(BM_HostileTurnedCrop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_HostileTurnedCrop200mm(benchmark::State& state) {
    run_hostile(state, kTurnedLarge);
}
BENCHMARK(BM_HostileTurnedCrop200mm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A print size whose work is beyond the budget is refused from the header alone.
void BM_RefusedPrintSize(benchmark::State& state) {
    Hostile const h{"turned.png", 16384, 8192, 0, {20000, 6000}};
    auto const source = source_of(h);
    for (auto _ : state) {
        auto result = si::produce_seal_png(source, options_of(h), h.target, bench_dir() / "x.png");
        if (result || result.error().status != 400) {
            state.SkipWithError("expected 400 打印尺寸过大");
            return;
        }
    }
    state.counters["bound_seconds"] = kBoundSeconds;
}
BENCHMARK(BM_RefusedPrintSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
