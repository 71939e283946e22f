#pragma once
// What the xls reader's parts share: the record types of BIFF5 and BIFF8 workbooks, how each
// version stores its texts, and errors that say which record they are about.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/spreadsheet/biff_records.h"
#include "services/spreadsheet/code_page.h"
#include "util/result.h"

namespace zv::services::spreadsheet::xls {

// Record types; BIFF5 and BIFF8 share them, and the layout of each where both have it.
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kDateMode = 0x0022;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kRichString = 0x00D6;
inline constexpr std::uint16_t kCellStyle = 0x00E0;
inline constexpr std::uint16_t kSharedStrings = 0x00FC;  // BIFF8 only
inline constexpr std::uint16_t kLabelSst = 0x00FD;       // BIFF8 only
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kBof = 0x0809;

inline constexpr char kEncryptedMessage[] = "the workbook is encrypted";

// Every error about one record says where the record begins in the workbook stream.
[[nodiscard]] inline Failure<std::string> at_record(const BiffRecord& record,
                                                    std::string_view what) {
    return fail("record at offset " + std::to_string(record.offset) + ": " + std::string(what));
}
[[nodiscard]] inline Failure<std::string> damaged(const BiffRecord& record, std::string_view name) {
    return at_record(record, "damaged " + std::string(name) + " record");
}

// How a workbook stores its texts: BIFF8 as UTF-16 strings with a flags byte, BIFF5 as bytes
// in the workbook's code page. A text that runs past its record fails the reader.
class TextForm {
public:
    static TextForm biff8() { return TextForm(std::nullopt); }
    static TextForm biff5(CodePageDecoder code_page) { return TextForm(std::move(code_page)); }

    [[nodiscard]] bool is_biff8() const { return !code_page_; }
    // An 8-bit count of characters (BIFF8) or bytes (BIFF5), then the text.
    [[nodiscard]] std::string short_text(BiffReader& reader) const {
        return code_page_ ? code_page_->decode(reader.bytes(reader.u8()))
                          : reader.unicode_string(true);
    }
    // The same with a 16-bit count.
    [[nodiscard]] std::string text(BiffReader& reader) const {
        return code_page_ ? code_page_->decode(reader.bytes(reader.u16()))
                          : reader.unicode_string(false);
    }
    // A number format's code: BIFF8 gives it a 16-bit count, BIFF5 an 8-bit one.
    [[nodiscard]] std::string format_code(BiffReader& reader) const {
        return code_page_ ? short_text(reader) : text(reader);
    }

private:
    explicit TextForm(std::optional<CodePageDecoder> code_page)
        : code_page_(std::move(code_page)) {}
    std::optional<CodePageDecoder> code_page_;
};

}  // namespace zv::services::spreadsheet::xls
