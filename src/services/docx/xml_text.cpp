#include "services/docx/xml_text.h"

#include <cstdint>

namespace zv::services::docx {

namespace {

// Length of the well-formed UTF-8 sequence at `i` and its code point; 0 when the bytes there
// are not one (stray continuation bytes, overlong forms, encoded surrogates, beyond U+10FFFF).
std::size_t decode_utf8(std::string_view s, std::size_t i, std::uint32_t& cp) {
    auto const byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t const lead = byte(i);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t min_value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
        min_value = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        min_value = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        min_value = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        std::uint8_t const next = byte(i + k);
        if ((next & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (next & 0x3Fu);
    }
    if (cp < min_value || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// XML 1.0 Char: tab, line feed, carriage return, U+0020-U+D7FF, U+E000-U+FFFD, U+10000 up.
bool is_xml_char(std::uint32_t cp) {
    if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    if (cp <= 0xD7FF) return true;
    if (cp < 0xE000) return false;
    return cp != 0xFFFE && cp != 0xFFFF;
}

}  // namespace

void append_escaped_text(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = 0;
        std::size_t const length = decode_utf8(text, i, cp);
        if (length == 0) {  // a byte that starts no character: nothing XML could carry
            ++i;
            continue;
        }
        switch (cp) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
                out += "&#9;";
                break;
            default:
                // Line feeds and carriage returns are legal XML but not run text.
                if (cp >= 0x20 && is_xml_char(cp)) out.append(text.substr(i, length));
        }
        i += length;
    }
}

std::string escaped_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped_text(out, text);
    return out;
}

}  // namespace zv::services::docx
