#pragma once
// Text helpers shared by every layer: trimming, ASCII case, strict number parsing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// Trims Unicode White_Space at both ends of UTF-8 text.
[[nodiscard]] std::string_view trim_unicode(std::string_view text);
// Trims only ASCII blanks, tabs, CR and LF.
[[nodiscard]] std::string_view trim_ascii(std::string_view text);

[[nodiscard]] std::string ascii_lower(std::string_view text);
[[nodiscard]] std::string ascii_upper(std::string_view text);
// Equal but for the case of ASCII letters.
[[nodiscard]] bool ascii_iequals(std::string_view a, std::string_view b);
[[nodiscard]] bool starts_with(std::string_view text, std::string_view prefix);

// Unsigned decimal: ASCII digits with at most one leading "+", nothing else, no overflow.
[[nodiscard]] std::optional<std::uint64_t> parse_unsigned(std::string_view text,
                                                          std::uint64_t max_value);
// Signed decimal: an optional "+" or "-" and ASCII digits, nothing else, within 64 bits.
[[nodiscard]] std::optional<std::int64_t> parse_i64(std::string_view text);
// A floating-point number in the usual decimal or exponent form, the whole text consumed.
// "inf", "nan" and overflowing values parse (the caller decides what non-finite means).
[[nodiscard]] std::optional<double> parse_f64(std::string_view text);
// Numbers that came from input are stored only when finite: "nan", "inf" and overflowing
// exponents would otherwise end up as NULL or as values no total survives.
[[nodiscard]] double finite_or_zero(double value);

// Locale-independent shortest text of a double (as JSON writes it).
[[nodiscard]] std::string format_double(double v);

// The well-formed UTF-8 sequence at `i` (no overlong forms, no surrogates, nothing past
// U+10FFFF, not cut short): its length, with its code point in `cp`; 0 when the bytes there
// are not one. `i` must be inside `s`.
[[nodiscard]] std::size_t decode_utf8(std::string_view s, std::size_t i, std::uint32_t& cp);

// Replaces invalid UTF-8 sequences with U+FFFD.
[[nodiscard]] std::string sanitize_utf8(std::string_view text);
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// `text` in single quotes with each embedded single quote doubled: the string literal of SQL
// and of PowerShell alike.
[[nodiscard]] std::string single_quoted(std::string_view text);

// Percent-decoding; "+" stays unless plus_is_space.
[[nodiscard]] std::string percent_decode(std::string_view text, bool plus_is_space = false);

}  // namespace zv
