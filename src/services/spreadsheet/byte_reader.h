#pragma once
// Little-endian reading from a bounded byte span. A read that runs past the end fails the
// reader: the failure is sticky, every later read gives 0 (or nothing) and consumes nothing,
// and offset() stays where the first failing read began. Read a run of fields, then check
// ok() once.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zv::services::spreadsheet {

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    [[nodiscard]] bool ok() const { return ok_; }
    // Bytes consumed so far; after a failure, where the failing read began.
    [[nodiscard]] std::size_t offset() const { return offset_; }
    [[nodiscard]] std::size_t remaining() const { return ok_ ? bytes_.size() - offset_ : 0; }

    // Each gives 0 when the bytes run out.
    [[nodiscard]] std::uint8_t u8() { return static_cast<std::uint8_t>(little_endian(1)); }
    [[nodiscard]] std::uint16_t u16() { return static_cast<std::uint16_t>(little_endian(2)); }
    [[nodiscard]] std::uint32_t u32() { return static_cast<std::uint32_t>(little_endian(4)); }
    [[nodiscard]] std::uint64_t u64() { return little_endian(8); }
    [[nodiscard]] double f64() { return std::bit_cast<double>(u64()); }
    // The next `n` bytes; empty when fewer are left.
    [[nodiscard]] std::string_view take(std::size_t n) {
        if (!ok_ || n > bytes_.size() - offset_) {
            ok_ = false;
            return {};
        }
        auto const out = bytes_.substr(offset_, n);
        offset_ += n;
        return out;
    }
    void skip(std::size_t n) { (void)take(n); }
    // For a field that reads but cannot be right (a count past any limit): fails the reader
    // as a short read would.
    void fail() { ok_ = false; }

private:
    std::uint64_t little_endian(std::size_t width) {
        std::string_view const b = take(width);
        std::uint64_t v = 0;
        for (std::size_t i = b.size(); i > 0; --i)
            v = (v << 8) | static_cast<unsigned char>(b[i - 1]);
        return v;
    }

    std::string_view bytes_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace zv::services::spreadsheet
