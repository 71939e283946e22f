#pragma once
// Little-endian reading from a bounded byte span: every read checks what is left.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace zv::spreadsheet {

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    [[nodiscard]] std::size_t remaining() const { return bytes_.size(); }
    [[nodiscard]] std::string_view rest() const { return bytes_; }

    [[nodiscard]] std::optional<std::uint8_t> u8() {
        if (bytes_.empty()) return std::nullopt;
        auto const v = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return v;
    }
    [[nodiscard]] std::optional<std::uint16_t> u16() {
        auto const b = take(2);
        if (!b) return std::nullopt;
        return static_cast<std::uint16_t>(byte(*b, 0) | (byte(*b, 1) << 8));
    }
    [[nodiscard]] std::optional<std::uint32_t> u32() {
        auto const b = take(4);
        if (!b) return std::nullopt;
        return static_cast<std::uint32_t>(byte(*b, 0) | (byte(*b, 1) << 8) | (byte(*b, 2) << 16) |
                                          (static_cast<std::uint32_t>(byte(*b, 3)) << 24));
    }
    [[nodiscard]] std::optional<std::uint64_t> u64() {
        auto const low = u32();
        auto const high = u32();
        if (!low || !high) return std::nullopt;
        return (static_cast<std::uint64_t>(*high) << 32) | *low;
    }
    [[nodiscard]] std::optional<double> f64() {
        auto const bits = u64();
        if (!bits) return std::nullopt;
        return std::bit_cast<double>(*bits);
    }
    [[nodiscard]] std::optional<std::string_view> take(std::size_t n) {
        if (n > bytes_.size()) return std::nullopt;
        auto const out = bytes_.substr(0, n);
        bytes_.remove_prefix(n);
        return out;
    }
    [[nodiscard]] bool skip(std::size_t n) { return take(n).has_value(); }

private:
    static std::uint32_t byte(std::string_view b, std::size_t i) {
        return static_cast<unsigned char>(b[i]);
    }
    std::string_view bytes_;
};

}  // namespace zv::spreadsheet
