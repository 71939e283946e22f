#include "services/spreadsheet/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <vector>

namespace zv::services::spreadsheet {

namespace {

// Code page numbers that ICU knows under another name than "windows-N" or "cpN".
constexpr std::uint16_t kUsAscii = 367;
constexpr std::uint16_t kUtf16 = 1200;  // BIFF8's own; no 8-bit text is in it
constexpr std::uint16_t kMacRoman = 10000;
constexpr std::uint16_t kAppleRoman = 32768;     // Mac Roman as older writers number it
constexpr std::uint16_t kWindowsLatin1 = 32769;  // 1252 as older writers number it

std::vector<std::string> converter_names(std::uint16_t code_page) {
    switch (code_page) {
        case kUsAscii:
            return {"US-ASCII"};
        case kUtf16:
            return {};
        case kMacRoman:
        case kAppleRoman:
            return {"macintosh"};
        case kWindowsLatin1:
            return {"windows-1252"};
        default:
            // The Windows pages (874, 932, 936, 949, 950, 1250 to 1258) by their Windows
            // mapping; the DOS pages (437, 850, ...) by their IBM one.
            return {"windows-" + std::to_string(code_page), "cp" + std::to_string(code_page)};
    }
}

}  // namespace

void CodePageDecoder::Close::operator()(UConverter* converter) const {
    ucnv_close(converter);
}

Result<CodePageDecoder> CodePageDecoder::open(std::uint16_t code_page) {
    for (auto const& name : converter_names(code_page)) {
        UErrorCode error = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name.c_str(), &error);
        if (U_SUCCESS(error) && converter != nullptr) return CodePageDecoder(converter);
        if (converter != nullptr) ucnv_close(converter);
    }
    return fail("code page " + std::to_string(code_page) + " is not supported");
}

std::string CodePageDecoder::decode(std::string_view bytes) const {
    if (bytes.empty()) return {};
    auto const length = static_cast<std::int32_t>(bytes.size());
    // A byte gives at most two UTF-16 units (a character outside the BMP from four bytes).
    std::u16string units(bytes.size() * 2, u'\0');
    UErrorCode error = U_ZERO_ERROR;
    std::int32_t const unit_count =
        ucnv_toUChars(converter_.get(), units.data(), static_cast<std::int32_t>(units.size()),
                      bytes.data(), length, &error);
    if (U_FAILURE(error)) return {};
    std::string out(static_cast<std::size_t>(unit_count) * 3, '\0');
    std::int32_t out_length = 0;
    error = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<std::int32_t>(out.size()), &out_length, units.data(),
                unit_count, &error);
    if (U_FAILURE(error)) return {};
    out.resize(static_cast<std::size_t>(out_length));
    return out;
}

}  // namespace zv::services::spreadsheet
