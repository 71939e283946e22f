#pragma once
// Text conversions the workbook formats need: UTF-16 and Latin-1 strings of the binary
// formats, and the "_xHHHH_" escapes of Office Open XML strings.

#include <cstddef>
#include <string>
#include <string_view>

namespace zv::services::spreadsheet {

void append_utf8(std::string& out, char32_t code_point);
// `bytes` holds UTF-16LE code units; lone surrogates become U+FFFD.
[[nodiscard]] std::string utf16le_to_utf8(std::string_view bytes);
// One byte per character, each the code point itself (BIFF8's compressed strings).
[[nodiscard]] std::string latin1_to_utf8(std::string_view bytes);
// "_x000D_" and the like stand for the character with that code; "_x005F_" for "_".
[[nodiscard]] std::string decode_ooxml_escapes(std::string_view text);

}  // namespace zv::services::spreadsheet
