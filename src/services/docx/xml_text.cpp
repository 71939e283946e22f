#include "services/docx/xml_text.h"

#include <cstdint>

#include "util/text.h"

namespace zv::services::docx {

namespace {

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
