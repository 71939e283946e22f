#pragma once
// Excel 5.0/95 workbooks (BIFF5) written record by record, in a compound file with a "Book"
// stream, for the tests of the xls reader. Texts are given as bytes already in the
// workbook's code page. The records carry what Excel 95 itself writes for them, so that
// other programs read the files too.

#include <cstdint>
#include <string>
#include <vector>

#include "support/byte_builder.h"
#include "support/spreadsheet_test_files.h"

namespace zv::test::biff5 {

inline constexpr std::uint16_t kFormula = 0x0006, kEof = 0x000A, kDateMode = 0x0022,
                               kFilePass = 0x002F, kCodePage = 0x0042, kBoundSheet = 0x0085,
                               kMulRk = 0x00BD, kRichString = 0x00D6, kXf = 0x00E0,
                               kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205,
                               kString = 0x0207, kRk = 0x027E, kFormat = 0x041E, kBof = 0x0809;
inline constexpr std::uint16_t kGlobals = 0x0005, kWorksheet = 0x0010;

// The style indexes that `build` defines: general numbers, built-in date 14, the custom
// format 164 given to `build`, and time 21.
inline constexpr std::uint16_t kGeneralStyle = 0, kDateStyle = 1, kCustomStyle = 2, kTimeStyle = 3;

inline std::string record(std::uint16_t type, const std::string& data) {
    return biff8(type, data);  // the framing is the same in both versions
}
inline std::string bof(std::uint16_t kind) {
    std::string data;
    put_u16(data, 0x0500);
    put_u16(data, kind);
    put_u16(data, 0x0DBB);  // build
    put_u16(data, 0x07CC);  // year
    return record(kBof, data);
}
inline std::string eof() {
    return record(kEof, "");
}
// A byte string with an 8-bit or a 16-bit count.
inline std::string short_bytes(const std::string& bytes) {
    std::string out;
    put_u8(out, static_cast<std::uint8_t>(bytes.size()));
    return out + bytes;
}
inline std::string long_bytes(const std::string& bytes) {
    std::string out;
    put_u16(out, static_cast<std::uint16_t>(bytes.size()));
    return out + bytes;
}
inline std::string address(std::uint16_t row, std::uint16_t column, std::uint16_t style) {
    return biff8_address(row, column, style);
}

inline std::string label(std::uint16_t row, std::uint16_t column, const std::string& bytes,
                         std::uint16_t style = kGeneralStyle) {
    return record(kLabel, address(row, column, style) + long_bytes(bytes));
}
// A label with one formatting run (character 0, font 0).
inline std::string rich_label(std::uint16_t row, std::uint16_t column, const std::string& bytes) {
    return record(kRichString, address(row, column, kGeneralStyle) + long_bytes(bytes) +
                                   std::string("\x01\x00\x00", 3));
}
inline std::string number(std::uint16_t row, std::uint16_t column, double value,
                          std::uint16_t style = kGeneralStyle) {
    std::string data = address(row, column, style);
    put_f64(data, value);
    return record(kNumber, data);
}
inline std::string rk(std::uint16_t row, std::uint16_t column, std::uint32_t value,
                      std::uint16_t style = kGeneralStyle) {
    std::string data = address(row, column, style);
    put_u32(data, value);
    return record(kRk, data);
}
// RK values in consecutive columns from `first`, general style.
inline std::string mulrk(std::uint16_t row, std::uint16_t first,
                         const std::vector<std::uint32_t>& values) {
    std::string data;
    put_u16(data, row);
    put_u16(data, first);
    for (auto const v : values) {
        put_u16(data, kGeneralStyle);
        put_u32(data, v);
    }
    put_u16(data, static_cast<std::uint16_t>(first + values.size() - 1));
    return record(kMulRk, data);
}
inline std::string boolean(std::uint16_t row, std::uint16_t column, bool value) {
    return record(kBoolErr, address(row, column, kGeneralStyle) +
                                std::string(1, value ? '\x01' : '\x00') + std::string(1, '\0'));
}
inline std::string error(std::uint16_t row, std::uint16_t column, std::uint8_t code) {
    return record(kBoolErr, address(row, column, kGeneralStyle) +
                                std::string(1, static_cast<char>(code)) + std::string(1, '\x01'));
}
// A formula with its cached result (8 bytes) and its parsed tokens.
inline std::string formula(std::uint16_t row, std::uint16_t column, const std::string& result,
                           const std::string& tokens) {
    std::string data = address(row, column, kGeneralStyle) + result;
    put_u16(data, 0);  // flags
    put_u32(data, 0);  // chn
    put_u16(data, static_cast<std::uint16_t>(tokens.size()));
    return record(kFormula, data + tokens);
}
// =1+2, cached as 3.
inline std::string sum_formula(std::uint16_t row, std::uint16_t column) {
    std::string result;
    put_f64(result, 3);
    return formula(row, column, result, std::string("\x1E\x01\x00\x1E\x02\x00\x03", 7));
}
// ="ab"&"c", cached as the STRING record after it.
inline std::string text_formula(std::uint16_t row, std::uint16_t column) {
    std::string result("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8);
    return formula(row, column, result,
                   std::string("\x17\x02"
                               "ab"
                               "\x17\x01"
                               "c"
                               "\x08",
                               7)) +
           record(kString, long_bytes("abc"));
}
// =TRUE, cached as true.
inline std::string boolean_formula(std::uint16_t row, std::uint16_t column) {
    std::string result("\x01\x00\x01\x00\x00\x00\xFF\xFF", 8);
    return formula(row, column, result, std::string("\x1D\x01", 2));
}

struct Sheet {
    std::string name;   // bytes in the code page
    std::string cells;  // cell records
};

struct Book {
    std::uint16_t code_page = 1252;
    bool dates_1904 = false;
    std::string custom_format;  // bytes in the code page; format 164
    std::vector<Sheet> sheets;
    bool encrypted = false;
};

// A cell XF with the given format, every attribute its own (as Excel writes cell styles).
inline std::string xf(std::uint16_t format) {
    std::string data;
    put_u16(data, 0);       // font
    put_u16(data, format);  // number format
    put_u16(data, 0x0001);  // locked, parent style 0
    put_u16(data, 0xFC00);  // every attribute group used
    data += std::string(8, '\0');
    return record(kXf, data);
}

// The "Book" stream: globals with the sheet list, then each sheet's substream.
inline std::string stream(const Book& book) {
    std::string globals = bof(kGlobals);
    if (book.encrypted) globals += record(kFilePass, std::string(4, '\x5A'));
    std::string code_page;
    put_u16(code_page, book.code_page);
    globals += record(kCodePage, code_page);
    std::string date_mode;
    put_u16(date_mode, book.dates_1904 ? 1 : 0);
    globals += record(kDateMode, date_mode);
    std::string format;
    put_u16(format, 164);
    globals += record(kFormat, format + short_bytes(book.custom_format));
    globals += xf(0) + xf(14) + xf(164) + xf(21);
    std::vector<std::size_t> offsets_at;
    for (auto const& sheet : book.sheets) {
        offsets_at.push_back(globals.size() + 4);
        globals += record(kBoundSheet,
                          std::string(4, '\0') + std::string(2, '\0') + short_bytes(sheet.name));
    }
    globals += eof();
    std::string out = globals;
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        std::string offset;
        put_u32(offset, static_cast<std::uint32_t>(out.size()));
        out.replace(offsets_at[i], 4, offset);
        out += bof(kWorksheet) + book.sheets[i].cells + eof();
    }
    return out;
}

inline std::string build(const Book& book) {
    return build_compound_file(stream(book), u"Book");
}

}  // namespace zv::test::biff5
