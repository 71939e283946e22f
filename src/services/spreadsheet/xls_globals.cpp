#include "services/spreadsheet/xls_globals.h"

namespace zv::services::spreadsheet::xls {

namespace {

constexpr std::uint16_t kBiff5Version = 0x0500;  // Excel 5.0 and 95 (BIFF7 writes it too)
constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint8_t kVisualBasicModule = 6;

// cstTotal, cstUnique, then the strings, which may run on in CONTINUE records.
Status read_shared_strings(const BiffRecord& record, SharedStrings& strings) {
    BiffReader reader(record);
    reader.skip(4);  // cstTotal
    auto const unique = reader.u32();
    // The count is only a claim: the strings end where the records end.
    for (std::uint32_t i = 0; i < unique && !reader.at_end(); ++i) {
        auto text = reader.unicode_string(false);
        if (!reader.ok()) break;
        strings.add(text);
    }
    if (!reader.ok()) return damaged(record, "shared strings");
    return {};
}

// Calls `take` for each record of the globals, from the one after BOF up to EOF.
template <typename Take>
Status for_each_global(std::string_view stream, Take&& take) {
    BiffStream records(stream);
    (void)records.next();  // BOF, checked by the caller
    for (;;) {
        auto record = records.next();
        if (!record) return fail(std::move(record.error()));
        if (!*record || (*record)->type == kEof) return {};
        auto status = take(**record);
        if (!status) return status;
    }
}

// The BIFF version from the stream's first record.
Result<std::uint16_t> read_version(std::string_view stream) {
    BiffStream records(stream);
    auto first = records.next();
    if (!first) return fail(std::move(first.error()));
    if (!*first || (*first)->type != kBof) return fail("the workbook stream does not begin");
    BiffReader reader(**first);
    auto const version = reader.u16();
    auto const kind = reader.u16();
    if (!reader.ok()) return damaged(**first, "BOF");
    if (version != kBiff8Version && version != kBiff5Version)
        return fail("only Excel 5.0 and later workbooks (BIFF5 and BIFF8) are supported");
    if (kind != kGlobalsSubstream) return fail("the workbook globals are missing");
    return version;
}

// BIFF5 texts are in the code page that a CODEPAGE record among the globals names.
Result<TextForm> read_text_form(std::string_view stream, std::uint16_t version) {
    if (version == kBiff8Version) return TextForm::biff8();
    std::uint16_t code_page = kDefaultCodePage;
    auto status = for_each_global(stream, [&code_page](const BiffRecord& record) -> Status {
        // What follows FILEPASS is scrambled, the code page too.
        if (record.type == kFilePass) return fail(kEncryptedMessage);
        if (record.type != kCodePage) return {};
        BiffReader reader(record);
        code_page = reader.u16();
        if (!reader.ok()) return damaged(record, "CODEPAGE");
        return {};
    });
    if (!status) return fail(std::move(status.error()));
    auto decoder = CodePageDecoder::open(code_page);
    if (!decoder) return fail(std::move(decoder.error()));
    return TextForm::biff5(std::move(*decoder));
}

class GlobalsReader {
public:
    explicit GlobalsReader(Globals& globals) : globals_(globals) {}

    Status take(const BiffRecord& record) {
        switch (record.type) {
            case kFilePass:
                return fail(kEncryptedMessage);
            case kBoundSheet:
                return read_sheet(record);
            case kSharedStrings:
                if (!globals_.text.is_biff8()) return {};
                return read_shared_strings(record, globals_.strings);
            case kFormat:
                return read_format(record);
            case kCellStyle:
                return read_style(record);
            case kDateMode:
                return read_date_mode(record);
            default:
                return {};
        }
    }

private:
    // The offset of the sheet's BOF, its visibility, its kind and its name.
    Status read_sheet(const BiffRecord& record) {
        BiffReader reader(record);
        auto const offset = reader.u32();
        reader.skip(1);  // visibility: hidden sheets count too
        auto const kind = reader.u8();
        auto name = globals_.text.short_text(reader);
        if (!reader.ok()) return damaged(record, "sheet");
        if (kind != kVisualBasicModule)
            globals_.sheets.push_back(SheetEntry{std::move(name), offset});
        return {};
    }

    Status read_format(const BiffRecord& record) {
        BiffReader reader(record);
        auto const id = reader.u16();
        auto const code = globals_.text.format_code(reader);
        if (!reader.ok()) return damaged(record, "format");
        globals_.formats.define_format(id, code);
        return {};
    }

    // XF records, cell styles and cell formats alike, in the order cells refer to them.
    Status read_style(const BiffRecord& record) {
        BiffReader reader(record);
        reader.skip(2);  // the font
        auto const format = reader.u16();
        if (!reader.ok()) return damaged(record, "cell style");
        globals_.formats.add_cell_style(format);
        return {};
    }

    Status read_date_mode(const BiffRecord& record) {
        BiffReader reader(record);
        auto const dates_1904 = reader.u16();
        if (!reader.ok()) return damaged(record, "date system");
        if (dates_1904 != 0) globals_.formats.use_1904_dates();
        return {};
    }

    Globals& globals_;
};

}  // namespace

Result<Globals> read_globals(std::string_view stream) {
    auto version = read_version(stream);
    if (!version) return fail(std::move(version.error()));
    auto text = read_text_form(stream, *version);
    if (!text) return fail(std::move(text.error()));
    Globals globals{std::move(*text), {}, {}, {}};
    GlobalsReader reader(globals);
    auto status = for_each_global(
        stream, [&reader](const BiffRecord& record) { return reader.take(record); });
    if (!status) return fail(std::move(status.error()));
    return globals;
}

}  // namespace zv::services::spreadsheet::xls
