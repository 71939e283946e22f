#pragma once
// Little-endian bytes for binary files built by the tests: plain integers and doubles, UTF-16
// text, and the RK number encoding of the binary workbook formats.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace zv::test {

inline void put_u8(std::string& out, std::uint8_t v) {
    out += static_cast<char>(v);
}
inline void put_u16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
inline void put_u32(std::string& out, std::uint32_t v) {
    put_u16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put_u16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void put_f64(std::string& out, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    put_u32(out, static_cast<std::uint32_t>(bits & 0xFFFFFFFF));
    put_u32(out, static_cast<std::uint32_t>(bits >> 32));
}
// UTF-16LE of ASCII or BMP text given as code points.
inline std::string utf16(const std::u16string& text) {
    std::string out;
    for (char16_t const c : text) put_u16(out, static_cast<std::uint16_t>(c));
    return out;
}

inline std::string u16_bytes(std::uint16_t v) {
    std::string out;
    put_u16(out, v);
    return out;
}
inline std::string u32_bytes(std::uint32_t v) {
    std::string out;
    put_u32(out, v);
    return out;
}
inline std::string f64_bytes(double v) {
    std::string out;
    put_f64(out, v);
    return out;
}

// An RK value holding an integer, optionally one hundred times the number it stands for.
inline std::uint32_t rk_integer(std::int32_t v, bool x100 = false) {
    return (static_cast<std::uint32_t>(v) << 2) | 2u | (x100 ? 1u : 0u);
}
// An RK value holding the upper 32 bits of a double (exact for doubles whose low bits are 0).
inline std::uint32_t rk_float(double v) {
    return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(v) >> 32);
}

}  // namespace zv::test
