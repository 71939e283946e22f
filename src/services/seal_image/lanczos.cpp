#include "services/seal_image/lanczos.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace zv::services::seal_image {
namespace {

constexpr double kLobes = 3.0;
// The vertical pass walks its accumulator in slices this long, so that one slice stays in the
// first-level cache while every source row of the window is added to it.
constexpr std::size_t kSliceFloats = 1024;
constexpr int kClockwise = 90;
constexpr int kCounterClockwise = 270;

// The source samples that one output position takes along an axis of `source_size` samples
// spanning `extent` pixels scaled to `target_size`.
struct Window {
    double ratio = 1;
    double scale = 1;
    double support = kLobes;
};

[[nodiscard]] Window window_of(double extent, std::uint32_t target_size) {
    Window w;
    w.ratio = extent / target_size;
    // Shrinking widens the filter by the shrink factor, so every source sample contributes.
    w.scale = std::max(w.ratio, 1.0);
    w.support = kLobes * w.scale;
    return w;
}

[[nodiscard]] std::size_t stride_of(const Window& w) {
    return static_cast<std::size_t>(std::ceil(2.0 * w.support)) + 2;
}

// For each output position along one axis: the first source index, the number of source
// samples and their weights (normalised to sum 1), `stride` weights apart.
struct Taps {
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> count;
    std::vector<float> weights;
    std::size_t stride = 0;

    [[nodiscard]] const float* weights_of(std::size_t out) const {
        return weights.data() + out * stride;
    }
};

[[nodiscard]] Taps make_taps(std::uint32_t source_size, double extent, std::uint32_t target_size) {
    Window const window = window_of(extent, target_size);
    double const support = window.support;

    Taps taps;
    taps.stride = stride_of(window);
    taps.first.resize(target_size);
    taps.count.resize(target_size);
    taps.weights.assign(taps.stride * target_size, 0.0f);

    std::vector<double> raw(taps.stride);
    for (std::uint32_t out = 0; out < target_size; ++out) {
        double const center = (out + 0.5) * window.ratio;  // in source coordinates
        auto left = static_cast<std::int64_t>(std::floor(center - support));
        auto right = static_cast<std::int64_t>(std::ceil(center + support));
        left = std::clamp<std::int64_t>(left, 0, source_size - 1);
        right = std::clamp<std::int64_t>(right, left + 1, source_size);
        auto const n = static_cast<std::size_t>(right - left);

        double sum = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            double const sample_center = static_cast<double>(left + k) + 0.5;
            raw[k] = lanczos3((sample_center - center) / window.scale);
            sum += raw[k];
        }
        float* w = taps.weights.data() + out * taps.stride;
        for (std::size_t k = 0; k < n; ++k) w[k] = static_cast<float>(raw[k] / sum);
        taps.first[out] = static_cast<std::uint32_t>(left);
        taps.count[out] = static_cast<std::uint32_t>(n);
    }
    return taps;
}

[[nodiscard]] std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

[[nodiscard]] double extent_or_size(double extent, std::uint32_t size) {
    return extent > 0 ? extent : static_cast<double>(size);
}

// Whether an axis keeps its size and its samples, so its filter is the identity.
[[nodiscard]] bool is_identity(std::uint32_t size, double extent, std::uint32_t target) {
    return size == target && extent == static_cast<double>(size);
}

// The source as the passes see it: rows of the turned view, read out of the stored pixels.
class TurnedView {
public:
    explicit TurnedView(const ResampleSource& source)
        : image_(*source.image), turn_(source.quarter_turn) {}

    // One row of the view, as floats.
    void copy_row(std::uint32_t y, float* acc) const {
        std::uint32_t const width = view_width();
        for (std::uint32_t x = 0; x < width; ++x, acc += kChannels) {
            const std::uint8_t* p = at(x, y);
            for (std::size_t c = 0; c < kChannels; ++c) acc[c] = static_cast<float>(p[c]);
        }
    }

    // The weighted sum of the view's rows first .. first + count - 1.
    void weighted_rows(std::uint32_t first, std::uint32_t count, const float* w, float* acc) const {
        if (turn_ == 0) return weighted_stored_rows(first, count, w, acc);
        // A turned view's row is a stored column, whose samples for one output pixel lie
        // side by side in one stored row; they are summed in the same order as above.
        std::uint32_t const width = view_width();
        for (std::uint32_t x = 0; x < width; ++x, acc += kChannels) {
            const std::uint8_t* p = at(x, first);
            std::ptrdiff_t const step =
                turn_ == kClockwise ? std::ptrdiff_t{kChannels} : -std::ptrdiff_t{kChannels};
            float s0 = w[0] * static_cast<float>(p[0]);
            float s1 = w[0] * static_cast<float>(p[1]);
            float s2 = w[0] * static_cast<float>(p[2]);
            float s3 = w[0] * static_cast<float>(p[3]);
            for (std::uint32_t k = 1; k < count; ++k) {
                p += step;
                s0 += w[k] * static_cast<float>(p[0]);
                s1 += w[k] * static_cast<float>(p[1]);
                s2 += w[k] * static_cast<float>(p[2]);
                s3 += w[k] * static_cast<float>(p[3]);
            }
            acc[0] = s0;
            acc[1] = s1;
            acc[2] = s2;
            acc[3] = s3;
        }
    }

private:
    [[nodiscard]] std::uint32_t view_width() const {
        return turn_ == 0 ? image_.width() : image_.height();
    }

    // The view's pixel (x, y). Clockwise, stored (sx, sy) is seen at (h - 1 - sy, sx);
    // counter-clockwise at (sy, w - 1 - sx).
    [[nodiscard]] const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        if (turn_ == kClockwise) return image_.pixel(y, image_.height() - 1 - x);
        if (turn_ == kCounterClockwise) return image_.pixel(image_.width() - 1 - y, x);
        return image_.pixel(x, y);
    }

    void weighted_stored_rows(std::uint32_t first, std::uint32_t count, const float* w,
                              float* acc) const {
        std::size_t const length = image_.stride();
        for (std::size_t begin = 0; begin < length; begin += kSliceFloats) {
            std::size_t const end = std::min(begin + kSliceFloats, length);
            const std::uint8_t* row = image_.row(first);
            for (std::size_t j = begin; j < end; ++j) acc[j] = w[0] * static_cast<float>(row[j]);
            for (std::uint32_t k = 1; k < count; ++k) {
                row = image_.row(first + k);
                float const wk = w[k];
                for (std::size_t j = begin; j < end; ++j) acc[j] += wk * static_cast<float>(row[j]);
            }
        }
    }

    const RgbaImage& image_;
    int turn_;
};

// One row of the horizontal pass, from the vertical pass's row to output bytes.
void horizontal_row(const float* acc, const Taps& taps, std::uint32_t width, std::uint8_t* out) {
    for (std::uint32_t x = 0; x < width; ++x, out += kChannels) {
        const float* w = taps.weights_of(x);
        const float* in = acc + std::size_t{taps.first[x]} * kChannels;
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (std::uint32_t k = 0; k < taps.count[x]; ++k, in += kChannels) {
            s0 += w[k] * in[0];
            s1 += w[k] * in[1];
            s2 += w[k] * in[2];
            s3 += w[k] * in[3];
        }
        out[0] = to_byte(s0);
        out[1] = to_byte(s1);
        out[2] = to_byte(s2);
        out[3] = to_byte(s3);
    }
}

void round_row(const float* acc, std::size_t length, std::uint8_t* out) {
    for (std::size_t j = 0; j < length; ++j) out[j] = to_byte(acc[j]);
}

// The samples one output position takes along an axis, as make_taps counts them at most.
[[nodiscard]] double taps_per_output(double extent, std::uint32_t target) {
    return static_cast<double>(stride_of(window_of(extent, target)));
}

}  // namespace

double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-12) return 1.0;
    if (x >= kLobes) return 0.0;
    double const px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

SourceGeometry ResampleSource::geometry() const {
    bool const turned = quarter_turn != 0;
    return SourceGeometry{turned ? image->height() : image->width(),
                          turned ? image->width() : image->height(), extent_x, extent_y};
}

Result<void> resample_lanczos3(const ResampleSource& source, std::uint32_t width,
                               std::uint32_t height, const RowSink& sink) {
    SourceGeometry const seen = source.geometry();
    std::uint32_t const source_w = seen.width;
    std::uint32_t const source_h = seen.height;
    double const extent_x = extent_or_size(seen.extent_x, source_w);
    double const extent_y = extent_or_size(seen.extent_y, source_h);
    bool const same_height = is_identity(source_h, extent_y, height);
    bool const same_width = is_identity(source_w, extent_x, width);
    Taps const rows = same_height ? Taps{} : make_taps(source_h, extent_y, height);
    Taps const columns = same_width ? Taps{} : make_taps(source_w, extent_x, width);
    TurnedView const view(source);

    // The vertical pass is done one output row at a time and handed straight to the
    // horizontal pass, so the float intermediate never holds more than one row.
    std::vector<float> acc(std::size_t{source_w} * kChannels);
    std::vector<std::uint8_t> out(std::size_t{width} * kChannels);
    for (std::uint32_t y = 0; y < height; ++y) {
        if (same_height)
            view.copy_row(y, acc.data());
        else
            view.weighted_rows(rows.first[y], rows.count[y], rows.weights_of(y), acc.data());
        if (same_width)
            round_row(acc.data(), out.size(), out.data());
        else
            horizontal_row(acc.data(), columns, width, out.data());
        if (auto taken = sink(out.data()); !taken) return taken;
    }
    return {};
}

double resample_work(const SourceGeometry& source, std::uint32_t width, std::uint32_t height) {
    std::uint32_t const source_w = source.width;
    std::uint32_t const source_h = source.height;
    double const extent_x = extent_or_size(source.extent_x, source_w);
    double const extent_y = extent_or_size(source.extent_y, source_h);
    double const vertical_taps =
        is_identity(source_h, extent_y, height) ? 1.0 : taps_per_output(extent_y, height);
    double const horizontal_taps =
        is_identity(source_w, extent_x, width) ? 1.0 : taps_per_output(extent_x, width);
    return static_cast<double>(height) * (vertical_taps * source_w + horizontal_taps * width);
}

std::uint64_t resample_bytes(const SourceGeometry& source, std::uint32_t width,
                             std::uint32_t height) {
    auto const taps_bytes = [](double extent, std::uint32_t target) {
        return static_cast<std::uint64_t>(taps_per_output(extent, target)) * target *
                   (sizeof(float) + sizeof(double)) +
               std::uint64_t{target} * 2 * sizeof(std::uint32_t);
    };
    std::uint32_t const source_w = source.width;
    return taps_bytes(extent_or_size(source.extent_y, source.height), height) +
           taps_bytes(extent_or_size(source.extent_x, source_w), width) +
           std::uint64_t{source_w} * kChannels * sizeof(float) + std::uint64_t{width} * kChannels;
}

RgbaImage resize_lanczos3(const RgbaImage& source, std::uint32_t width, std::uint32_t height) {
    RgbaImage out(width, height);
    std::uint32_t y = 0;
    auto const into_image = [&](const std::uint8_t* row) -> Result<void> {
        std::memcpy(out.row(y++), row, out.stride());
        return {};
    };
    [[maybe_unused]] auto const done =
        resample_lanczos3(ResampleSource{&source, 0, 0, 0}, width, height, into_image);
    return out;
}

}  // namespace zv::services::seal_image
