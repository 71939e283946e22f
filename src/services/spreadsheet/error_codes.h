#pragma once
// The formula error codes of the binary formats (xls and xlsb) as the texts a user sees.

#include <cstdint>
#include <string>

namespace zv::services::spreadsheet {

[[nodiscard]] inline std::string error_code_text(std::uint8_t code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        case 0x2B:
            return "#GETTING_DATA";
        default:
            return "#ERR" + std::to_string(code);
    }
}

}  // namespace zv::services::spreadsheet
