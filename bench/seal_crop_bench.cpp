// A seal crop of a 4000 x 3000 photograph to 40 mm (945 x 945 pixels) against ImageMagick's
// Lanczos resize of the same file in the same run, and the peak memory of one crop measured in
// a child process relative to the decoded image.

#include <benchmark/benchmark.h>
#include <unistd.h>

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "peak_memory.h"
#include "services/seal_image/process_seal_image.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace si = zv::services::seal_image;

constexpr unsigned kPhotoWidth = 4000;
constexpr unsigned kPhotoHeight = 3000;
constexpr int kPhotoQuality = 90;
constexpr unsigned kSealPx = 945;  // 40 mm at 600 dpi

// A photograph-like picture: a lit sheet of paper with a smooth shading, sensor noise and a red
// ring stamp with text strokes, as a phone takes of a seal.
std::vector<unsigned char> make_photo() {
    std::vector<unsigned char> rgb(std::size_t{kPhotoWidth} * kPhotoHeight * 3);
    // A fixed seed, so that repeated runs crop and resize the same picture.
    std::mt19937 gen(42);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    // The centre falls at (2080, 1410); the ring reaches less than 945 pixels from it and so stays
    // inside the picture.
    double const cx = kPhotoWidth * 0.52, cy = kPhotoHeight * 0.47, radius = 900;
    for (unsigned y = 0; y < kPhotoHeight; ++y) {
        for (unsigned x = 0; x < kPhotoWidth; ++x) {
            double const shade = 225 + 25 * std::sin(x * 0.0007) * std::cos(y * 0.0009);
            double r = shade, g = shade - 4, b = shade - 10;
            double const d = std::hypot(x - cx, y - cy);
            bool const ring = std::abs(d - radius) < 45;
            // Whole-number division cuts the picture into cells of 37 x 53 pixels, and those whose
            // column and row add up to a multiple of 5 are painted, giving diagonal stripes. Pixel
            // (2072, 1272) is in column 56, row 24: the sum 80 is painted, while the next cell to
            // the right, 81, is not. The strokes end 780 pixels from the centre, inside the ring.
            bool const strokes = d < radius - 120 && (static_cast<int>(x / 37 + y / 53) % 5 == 0);
            if (ring || strokes) {
                r = 190;
                g = 40;
                b = 50;
            }
            auto* p = &rgb[(std::size_t{y} * kPhotoWidth + x) * 3];
            // The noise can push a value past either end, and converting an out-of-range double to
            // unsigned char is undefined, so it is clamped first.
            p[0] = static_cast<unsigned char>(std::clamp(r + noise(gen), 0.0, 255.0));
            p[1] = static_cast<unsigned char>(std::clamp(g + noise(gen), 0.0, 255.0));
            p[2] = static_cast<unsigned char>(std::clamp(b + noise(gen), 0.0, 255.0));
        }
    }
    return rgb;
}

// Failures don't come back to the caller: a file that can't be opened aborts, and libjpeg's
// standard error handler ends the process.
void write_jpeg(const fs::path& file, const std::vector<unsigned char>& rgb) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) std::abort();
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error handler goes in before jpeg_create_compress, which already reports through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kPhotoWidth;
    cinfo.image_height = kPhotoHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space and reset the quality, so the colour space is
    // set before this call and the quality after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kPhotoQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The library advances next_scanline itself as it takes rows. Row 2 starts at byte 2 x 4000 x
    // 3 = 24,000.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(&rgb[std::size_t{cinfo.next_scanline} * kPhotoWidth * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out what is still buffered, so it has to come before fclose.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

// Members are initialised in the order they are declared, and dir and photo each build on the one
// before, so they can't be reordered.
struct Workspace {
    zv::test::TempDir folder;
    fs::path dir = folder.path();
    fs::path photo = dir / "photo.jpg";
    Workspace() { write_jpeg(photo, make_photo()); }
};

// The benchmarks call this before their loops, so making the photo is not timed.
Workspace& workspace() {
    static Workspace w;
    return w;
}

si::CropOptions whole_photo() {
    si::CropOptions options;
    options.rect = {0, 0, kPhotoWidth, kPhotoHeight};
    return options;
}

// The real ImageMagick: Debian installs it beside a stand-in that only converts to PPM.
std::string imagemagick_convert() {
    for (auto const* candidate :
         {"/usr/bin/convert-im6.q16", "/usr/bin/magick", "/usr/bin/convert"}) {
        if (!fs::exists(candidate)) continue;
        std::string const probe = std::string(candidate) + " -version 2>/dev/null";
        std::FILE* pipe = ::popen(probe.c_str(), "r");
        if (pipe == nullptr) continue;
        std::array<char, 256> line{};
        // A program that prints nothing or doesn't name ImageMagick on its first line is passed
        // over.
        bool const real = std::fgets(line.data(), line.size(), pipe) != nullptr &&
                          std::string(line.data()).find("ImageMagick") != std::string::npos;
        ::pclose(pipe);
        if (real) return candidate;
    }
    return {};
}

void BM_SealCrop945(benchmark::State& state) {
    auto const& w = workspace();
    auto const target = w.dir / "seals" / "final" / "1.png";
    auto const options = whole_photo();
    for (auto _ : state) {
        auto result = si::produce_seal_png(w.photo, options, {kSealPx, kSealPx}, target);
        if (!result) {
            state.SkipWithError(result.error().message.c_str());
            return;
        }
    }
}
BENCHMARK(BM_SealCrop945)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The largest print size the page offers (200 mm, 4724 x 4724 pixels), which the crop's work
// budget must let through; the counter is that work against the budget.
void BM_SealCrop200mm(benchmark::State& state) {
    constexpr unsigned kLargestPx = 4724;
    auto const& w = workspace();
    auto const target = w.dir / "seals" / "final" / "2.png";
    auto const options = whole_photo();
    for (auto _ : state) {
        auto result = si::produce_seal_png(w.photo, options, {kLargestPx, kLargestPx}, target);
        if (!result) {
            state.SkipWithError(result.error().message.c_str());
            return;
        }
    }
    // Worked out again after the loop, outside the timing; a counter of 1.0 would mean the whole
    // budget.
    auto const plan = si::plan_render(kPhotoWidth, kPhotoHeight, options, {kLargestPx, kLargestPx});
    state.counters["work_per_budget"] = plan.work / si::kMaxRenderWork;
}
BENCHMARK(BM_SealCrop200mm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImageMagickLanczos945(benchmark::State& state) {
    auto const& w = workspace();
    auto const convert = imagemagick_convert();
    if (convert.empty()) {
        state.SkipWithError("ImageMagick is not installed (scripts/setup.sh installs it)");
        return;
    }
    // The exclamation mark forces the exact size; without it the 4:3 photo would come out as 945 x
    // 709, fewer pixels than the crop makes. The size is spelled out here and has to follow
    // kSealPx.
    std::string const command = convert + " " + w.photo.string() +
                                " -filter Lanczos -resize 945x945! " + (w.dir / "im.png").string();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}
BENCHMARK(BM_ImageMagickLanczos945)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_SealCropPeakMemory(benchmark::State& state) {
    auto const& w = workspace();
    double growth_kib = 0;
    for (auto _ : state) {
        // The workspace exists before the fork, so making the photo adds nothing to the growth.
        auto const growth = zv::bench::peak_growth_kib([&] {
            return static_cast<bool>(si::produce_seal_png(w.photo, whole_photo(),
                                                          {kSealPx, kSealPx}, w.dir / "peak.png"));
        });
        if (!growth) {
            state.SkipWithError("the measuring child failed");
            return;
        }
        growth_kib = static_cast<double>(*growth);
    }
    // Four bytes per pixel: 4000 x 3000 x 4 / 1024 = 46,875 KiB, so a growth of that size reads
    // 1.0 in peak_per_decoded.
    double const decoded_kib = kPhotoWidth * kPhotoHeight * 4 / 1024.0;
    state.counters["peak_MiB"] = growth_kib / 1024.0;
    state.counters["decoded_MiB"] = decoded_kib / 1024.0;
    state.counters["peak_per_decoded"] = growth_kib / decoded_kib;
}
BENCHMARK(BM_SealCropPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
