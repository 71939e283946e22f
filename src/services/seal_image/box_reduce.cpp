#include "services/seal_image/box_reduce.h"

#include <algorithm>
#include <vector>

namespace zv::services::seal_image {
namespace {

// The source range [begin, end) of one block along a side.
struct Block {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

// The blocks of a side of `size` pixels, `factor` wide; `from_end` puts the partial one first.
[[nodiscard]] std::vector<Block> blocks_of(std::uint32_t size, std::uint32_t factor,
                                           bool from_end) {
    std::uint64_t const shift = from_end ? (factor - size % factor) % factor : 0;
    std::vector<Block> blocks(reduced_size(size, factor));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::uint64_t const start = i * factor;
        blocks[i].begin = static_cast<std::uint32_t>(start > shift ? start - shift : 0);
        blocks[i].end =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(size, start + factor - shift));
    }
    return blocks;
}

// Adds one source row to the sums of its blocks.
void add_row(const std::uint8_t* in, const std::vector<Block>& columns, std::uint64_t* sums) {
    for (Block const block : columns) {
        // A block of one row holds at most 2^32 / 255 pixels' worth before 32 bits overflow;
        // rows are far narrower than that.
        std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        const std::uint8_t* p = in + std::size_t{block.begin} * kChannels;
        const std::uint8_t* const end = in + std::size_t{block.end} * kChannels;
        for (; p != end; p += kChannels) {
            s0 += p[0];
            s1 += p[1];
            s2 += p[2];
            s3 += p[3];
        }
        sums[0] += s0;
        sums[1] += s1;
        sums[2] += s2;
        sums[3] += s3;
        sums += kChannels;
    }
}

// Rounded division by a block's pixel count through one multiplication: for numerators below
// 2^32, (n * (floor((2^64 - 1) / d) + 1)) >> 64 is floor(n / d) exactly. Block sums of 8-bit
// channels stay below 2^32 for every block a crop makes (at most 16 million pixels).
class RoundedDivider {
public:
    explicit RoundedDivider(std::uint64_t divisor)
        : half_(divisor / 2),
          magic_(divisor == 1 ? 0 : UINT64_MAX / divisor + 1),
          divisor_(divisor) {}

    [[nodiscard]] std::uint8_t operator()(std::uint64_t sum) const {
        std::uint64_t const n = sum + half_;
        if (divisor_ == 1) return static_cast<std::uint8_t>(n);
        if (n >> 32 != 0) return static_cast<std::uint8_t>(n / divisor_);
        return static_cast<std::uint8_t>(
            static_cast<std::uint64_t>((static_cast<unsigned __int128>(n) * magic_) >> 64));
    }

private:
    std::uint64_t half_;
    std::uint64_t magic_;
    std::uint64_t divisor_;
};

}  // namespace

// Output row j is written only after every source row of its block has been summed, and it
// lies before the first source row of block j + 1, so one buffer serves both.
void box_reduce(RgbaImage& image, const BoxFactors& factors) {
    if (!factors.reduces()) return;
    auto const columns = blocks_of(image.width(), factors.x, factors.x_from_end);
    auto const rows = blocks_of(image.height(), factors.y, factors.y_from_end);
    auto const width = static_cast<std::uint32_t>(columns.size());
    auto const height = static_cast<std::uint32_t>(rows.size());
    std::uint32_t const remainder = image.width() % factors.x;
    std::uint32_t const partial_width = remainder == 0 ? factors.x : remainder;

    std::vector<std::uint64_t> sums(std::size_t{width} * kChannels);
    std::size_t const out_stride = std::size_t{width} * kChannels;
    for (std::uint32_t j = 0; j < height; ++j) {
        std::fill(sums.begin(), sums.end(), 0);
        Block const band = rows[j];
        for (std::uint32_t y = band.begin; y < band.end; ++y)
            add_row(image.row(y), columns, sums.data());
        // Only the partial blocks at either end have another pixel count.
        std::uint64_t const band_height = band.end - band.begin;
        RoundedDivider const full(std::uint64_t{factors.x} * band_height);
        RoundedDivider const partial(std::uint64_t{partial_width} * band_height);
        std::uint8_t* out = image.data() + j * out_stride;
        for (std::uint32_t i = 0; i < width; ++i) {
            bool const is_full = columns[i].end - columns[i].begin == factors.x;
            RoundedDivider const& divide = is_full ? full : partial;
            for (std::size_t c = 0; c < kChannels; ++c)
                out[std::size_t{i} * kChannels + c] = divide(sums[std::size_t{i} * kChannels + c]);
        }
    }
    image.narrow_to(width, height);
}

}  // namespace zv::services::seal_image
