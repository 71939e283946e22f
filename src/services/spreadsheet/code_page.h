#pragma once
// The 8-bit text of Excel 5.0/95 workbooks, in the code page their CODEPAGE record names
// (1252, the East Asian double-byte pages 932, 936, 949 and 950, Mac Roman and the others
// ICU knows), decoded to UTF-8 by ICU.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "util/result.h"

struct UConverter;

namespace zv::services::spreadsheet {

// What a workbook without a CODEPAGE record is written in.
inline constexpr std::uint16_t kDefaultCodePage = 1252;

class CodePageDecoder {
public:
    // Fails for a code page that ICU has no converter for.
    [[nodiscard]] static Result<CodePageDecoder> open(std::uint16_t code_page);

    // Bytes that the code page does not map become U+FFFD (or U+001A in single-byte pages).
    // The converter keeps state while it works: one decoder serves one thread at a time, as
    // a workbook does.
    [[nodiscard]] std::string decode(std::string_view bytes) const;

private:
    struct Close {
        void operator()(UConverter* converter) const;
    };
    explicit CodePageDecoder(UConverter* converter) : converter_(converter) {}
    std::unique_ptr<UConverter, Close> converter_;
};

}  // namespace zv::services::spreadsheet
