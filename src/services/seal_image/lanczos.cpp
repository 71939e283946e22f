#include "services/seal_image/lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zv::services::seal_image {
namespace {

constexpr double kLobes = 3.0;
// The vertical pass walks its accumulator in slices this long, so that one slice stays in the
// first-level cache while every source row of the window is added to it.
constexpr std::size_t kSliceFloats = 1024;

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

[[nodiscard]] Taps make_taps(std::uint32_t source_size, std::uint32_t target_size) {
    double const ratio = static_cast<double>(source_size) / target_size;
    // Shrinking widens the filter by the shrink factor, so every source sample contributes.
    double const scale = std::max(ratio, 1.0);
    double const support = kLobes * scale;

    Taps taps;
    taps.stride = static_cast<std::size_t>(std::ceil(2.0 * support)) + 2;
    taps.first.resize(target_size);
    taps.count.resize(target_size);
    taps.weights.assign(taps.stride * target_size, 0.0f);

    std::vector<double> raw(taps.stride);
    for (std::uint32_t out = 0; out < target_size; ++out) {
        double const center = (out + 0.5) * ratio;  // in source coordinates
        auto left = static_cast<std::int64_t>(std::floor(center - support));
        auto right = static_cast<std::int64_t>(std::ceil(center + support));
        left = std::clamp<std::int64_t>(left, 0, source_size - 1);
        right = std::clamp<std::int64_t>(right, left + 1, source_size);
        auto const n = static_cast<std::size_t>(right - left);

        double sum = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            double const sample_center = static_cast<double>(left + k) + 0.5;
            raw[k] = lanczos3((sample_center - center) / scale);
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

// One row of the vertical pass: the weighted sum of the source rows of output row `out`.
void vertical_row(const RgbaImage& source, const Taps& taps, std::uint32_t out, float* acc) {
    std::size_t const length = source.stride();
    const float* w = taps.weights_of(out);
    std::uint32_t const first = taps.first[out];
    std::uint32_t const count = taps.count[out];
    for (std::size_t begin = 0; begin < length; begin += kSliceFloats) {
        std::size_t const end = std::min(begin + kSliceFloats, length);
        const std::uint8_t* row = source.row(first);
        for (std::size_t j = begin; j < end; ++j) acc[j] = w[0] * static_cast<float>(row[j]);
        for (std::uint32_t k = 1; k < count; ++k) {
            row = source.row(first + k);
            float const wk = w[k];
            for (std::size_t j = begin; j < end; ++j) acc[j] += wk * static_cast<float>(row[j]);
        }
    }
}

void copy_row(const std::uint8_t* row, std::size_t length, float* acc) {
    for (std::size_t j = 0; j < length; ++j) acc[j] = static_cast<float>(row[j]);
}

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

}  // namespace

double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-12) return 1.0;
    if (x >= kLobes) return 0.0;
    double const px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

RgbaImage resize_lanczos3(const RgbaImage& source, std::uint32_t width, std::uint32_t height) {
    RgbaImage out(width, height);
    bool const same_height = source.height() == height;
    bool const same_width = source.width() == width;
    if (same_width && same_height) {
        std::copy_n(source.data(), source.byte_size(), out.data());
        return out;
    }
    Taps const rows = same_height ? Taps{} : make_taps(source.height(), height);
    Taps const columns = same_width ? Taps{} : make_taps(source.width(), width);

    // The vertical pass is done one output row at a time and handed straight to the
    // horizontal pass, so the float intermediate never holds more than one row.
    std::vector<float> acc(source.stride());
    for (std::uint32_t y = 0; y < height; ++y) {
        if (same_height)
            copy_row(source.row(y), source.stride(), acc.data());
        else
            vertical_row(source, rows, y, acc.data());
        if (same_width)
            round_row(acc.data(), out.stride(), out.row(y));
        else
            horizontal_row(acc.data(), columns, width, out.row(y));
    }
    return out;
}

}  // namespace zv::services::seal_image
