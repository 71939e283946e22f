/*
 * Turns UTF-16LE, Latin-1 and text with "_xHHHH_" escapes into UTF-8. Each decoder works out code
 * points and encodes them through append_utf8, which puts U+FFFD in place of what cannot be
 * encoded, so malformed units give a replacement character and no error.
 */
#include "services/spreadsheet/text_codec.h"

#include <cstdint>
#include <optional>

namespace zv::services::spreadsheet {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
// Valid for a high and a low surrogate in that order: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
// 0x200 = 0x1F600.
char32_t combine(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

std::optional<char32_t> hex4(std::string_view s) {
    if (s.size() < 4) return std::nullopt;
    char32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        char const c = s[i];
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<char32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<char32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= static_cast<char32_t>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return v;
}

// The code of an escape "_xHHHH_" at the front of `s`.
std::optional<char32_t> escape_at(std::string_view s) {
    // The size check comes first, so the fixed positions can be read and hex4 gets at least four
    // characters.
    if (s.size() < 7 || s[0] != '_' || s[1] != 'x' || s[6] != '_') return std::nullopt;
    return hex4(s.substr(2));
}

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
    // Covers surrogates left without a partner as well as values past the Unicode range.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: its top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string utf16le_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    auto unit_at = [&bytes](std::size_t i) {
        // Going through unsigned char keeps bytes from 0x80 up from turning negative where char is
        // signed.
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    // An odd last byte is ignored.
    std::size_t const units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t const u = unit_at(2 * i);
        if (is_high_surrogate(u) && i + 1 < units && is_low_surrogate(unit_at(2 * i + 2))) {
            append_utf8(out, combine(u, unit_at(2 * i + 2)));
            // Steps over the low half, which the pair has used up.
            ++i;
        } else {
            append_utf8(out, u);
        }
    }
    return out;
}

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Latin-1 bytes equal their code points, so 0xE9 becomes C3 A9.
    for (char const c : bytes) append_utf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string decode_ooxml_escapes(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto const code = escape_at(text.substr(i));
        if (!code) {
            // Moves on by one byte, so in "__x0041_" the escape at the second underscore is still
            // found and the result is "_A".
            out += text[i++];
            continue;
        }
        // Decoded output is not scanned again: "_x005F_x0041_" yields "_" and then the plain text
        // "x0041_".
        i += 7;
        if (is_high_surrogate(*code)) {
            auto const low = escape_at(text.substr(i));
            if (low && is_low_surrogate(*low)) {
                append_utf8(out, combine(*code, *low));
                i += 7;
                continue;
            }
        }
        // A high surrogate without a low one behind it arrives here too and becomes U+FFFD; the
        // escape after it, if any, is decoded by itself.
        append_utf8(out, *code);
    }
    return out;
}

}  // namespace zv::services::spreadsheet
