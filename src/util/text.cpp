/*
 * Text helpers that work on bytes and do not depend on the locale for case or spaces. decode_utf8
 * is the base of the Unicode part: trimming, validation and sanitising all step through the text
 * by the length it returns and treat 0 as malformed. The number parsers accept only a complete
 * match and return nullopt otherwise, so leading or trailing spaces must be trimmed beforehand.
 */
#include "util/text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace zv {

namespace {

// Covers the ASCII and the other Unicode white space, such as the ideographic space U+3000. The
// zero-width space U+200B is just outside the range and is not trimmed.
bool is_unicode_space(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Length of the code point that ends at `end` (exclusive), 0 when malformed.
std::size_t decode_before(std::string_view s, std::size_t end, std::uint32_t& cp) {
    // Its first byte is at most three continuation bytes back.
    for (std::size_t length = 1; length <= 4 && length <= end; ++length) {
        auto const b = static_cast<unsigned char>(s[end - length]);
        if ((b & 0xC0) == 0x80) continue;
        // Decoding forward must end exactly at `end`. For the bytes 41 80 the search steps back to
        // 41, which decodes to length 1 and not 2, so the stray 80 is reported as malformed.
        return decode_utf8(s, end - length, cp) == length ? length : 0;
    }
    return 0;
}

}  // namespace

// Decodes the code point that starts at `i`, which must be less than the size. Returns its length
// in bytes, or 0 when it is malformed or cut off; `cp` is then left unchanged.
std::size_t decode_utf8(std::string_view s, std::size_t i, std::uint32_t& cp) {
    auto const byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char const lead = byte(i);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t value = 0;
    // The range of the second byte; the later ones are any continuation byte.
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    // C0 and C1 are left out because they could only start an overlong form of an ASCII character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        // The narrower second byte refuses overlong forms after E0 and F0, surrogates after ED,
        // and values above U+10FFFF after F4.
        if (lead == 0xE0) second_low = 0xA0;
        if (lead == 0xED) second_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0) second_low = 0x90;
        if (lead == 0xF4) second_high = 0x8F;
    } else {
        return 0;
    }
    // Written as a subtraction because `i` is within the text, so it cannot wrap. This must
    // precede the loop, which reads the following bytes unchecked.
    if (s.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        unsigned char const b = byte(i + k);
        unsigned char const low = k == 1 ? second_low : 0x80;
        unsigned char const high = k == 1 ? second_high : 0xBF;
        if (b < low || b > high) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
        value = (value << 6) | (b & 0x3Fu);
    }
    cp = value;
    return length;
}

// Returns a view into the caller's text, so it must not outlive it. A malformed byte counts as
// content and stops the trimming at that side.
std::string_view trim_unicode(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::uint32_t cp = 0;
        std::size_t const n = decode_utf8(text, begin, cp);
        if (n == 0 || !is_unicode_space(cp)) break;
        begin += n;
    }
    std::size_t end = text.size();
    // Text of spaces only is used up by the first loop, so this one does not run and the result is
    // empty.
    while (end > begin) {
        std::uint32_t cp = 0;
        std::size_t const n = decode_before(text, end, cp);
        if (n == 0 || !is_unicode_space(cp)) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::string_view trim_ascii(std::string_view text) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// Only A to Z change; bytes of multi-byte characters are copied as they are, so UTF-8 stays
// intact.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    auto const lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    // substr shortens the count to what is there, so a text shorter than the prefix compares
    // unequal instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

// Takes digits with an optional leading plus, and refuses empty text, a lone plus and values above
// `max_value`.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max_value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char const c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t const digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot overflow. With a maximum of 255, "256"
        // reaches value 25 and digit 6: (255 - 6) / 10 is 24, and 25 is greater, so it is refused.
        if (value > (max_value - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int64_t> parse_i64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The sign is already removed, but parse_unsigned would accept another plus; this check
    // refuses "-+5".
    for (char const c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // The negative side reaches one further than the positive one.
    std::uint64_t const limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    auto const magnitude = parse_unsigned(text, limit);
    if (!magnitude) return std::nullopt;
    // Negated while unsigned, because the magnitude 9223372036854775808 has no positive signed
    // form; the cast then gives the smallest 64-bit integer.
    if (negative) return static_cast<std::int64_t>(0 - *magnitude);
    return static_cast<std::int64_t>(*magnitude);
}

std::optional<double> parse_f64(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view body = text;
    bool negative = false;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    std::string const lower = ascii_lower(body);
    // The words are matched in any case and with either sign, so the result may be infinite or
    // NaN; finite_or_zero turns such values into 0.
    if (lower == "inf" || lower == "infinity") return negative ? -HUGE_VAL : HUGE_VAL;
    if (lower == "nan") return std::nan("");
    if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
    // Only digits, one point and one exponent: from_chars would also take hex and more.
    bool digits = false, point = false, exponent = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char const c = body[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            // The exponent needs digits of its own, so "1e" and "1e+" fail the check after the
            // loop, while "1e5" passes.
            digits = false;
            if (i + 1 < body.size() && (body[i + 1] == '+' || body[i + 1] == '-')) ++i;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    double value = 0;
    auto const [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ptr != body.data() + body.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Out of range: overflow gives infinity, underflow zero, as strtod does.
        value = std::strtod(std::string(body).c_str(), nullptr);
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // The sign was removed first because from_chars takes no leading plus; it is applied here, so
    // "-0" gives negative zero.
    return negative ? -value : value;
}

double finite_or_zero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

std::string format_double(double v) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 0.1 gives "0.1" and 1.0 gives "1".
    auto const [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = 0;
        std::size_t const n = decode_utf8(text, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string sanitize_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = 0;
        std::size_t const n = decode_utf8(text, i, cp);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so decoding resumes at the next one. The bytes E2 82 41
            // become two replacement characters and "A". As one byte can become three, the result
            // may outgrow the reserved size.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Decodes in a single pass: "%2541" becomes "%41", not "A". The result can hold arbitrary bytes,
// including zero and invalid UTF-8.
std::string percent_decode(std::string_view text, bool plus_is_space) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        // An incomplete or non-hex escape is kept literally: "%41%4" gives "A%4", since the second
        // percent sign has only one character after it.
        if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string single_quoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        // A quote inside the text is doubled: it's becomes 'it''s'.
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    quoted += '\'';
    return quoted;
}

}  // namespace zv
