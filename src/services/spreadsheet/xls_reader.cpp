// Excel 97 and later workbooks: a compound file whose "Workbook" stream holds BIFF8
// records, first the workbook globals (sheets, shared strings, formats, cell styles), then
// one substream per sheet at the offset its BOUNDSHEET record gives.

#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "services/spreadsheet/biff8_records.h"
#include "services/spreadsheet/compound_file.h"
#include "services/spreadsheet/error_codes.h"
#include "services/spreadsheet/number_format.h"
#include "services/spreadsheet/readers.h"
#include "services/spreadsheet/rk_number.h"
#include "services/spreadsheet/shared_strings.h"

namespace zv::services::spreadsheet {

namespace {

constexpr char kWorkbookStream[] = "Workbook";
constexpr char kOldWorkbookStream[] = "Book";
constexpr char kEncryptedPackageStream[] = "EncryptedPackage";
constexpr char kEncryptedMessage[] = "the workbook is encrypted";

// Record types.
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kRichString = 0x00D6;
constexpr std::uint16_t kCellStyle = 0x00E0;
constexpr std::uint16_t kSharedStrings = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kBof = 0x0809;

constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint8_t kVisualBasicModule = 6;

// The kinds of a formula's cached result that is no number.
constexpr std::uint16_t kSpecialResult = 0xFFFF;
constexpr std::uint8_t kResultString = 0;
constexpr std::uint8_t kResultBoolean = 1;
constexpr std::uint8_t kResultError = 2;
constexpr std::uint8_t kResultEmptyString = 3;

struct SheetEntry {
    std::string name;
    std::uint32_t offset = 0;
};

// Every error about one record says where the record begins in the workbook stream.
Failure<std::string> at_record(const Biff8Record& record, std::string_view what) {
    return fail("record at offset " + std::to_string(record.offset) + ": " + std::string(what));
}
Failure<std::string> damaged(const Biff8Record& record, std::string_view name) {
    return at_record(record, "damaged " + std::string(name) + " record");
}

// cstTotal, cstUnique, then the strings, which may run on in CONTINUE records.
Status read_shared_strings(const Biff8Record& record, SharedStrings& strings) {
    Biff8Reader reader(record);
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

class Globals {
public:
    std::vector<SheetEntry> sheets;
    SharedStrings strings;
    NumberFormats formats;

    Status read(std::string_view stream) {
        Biff8Stream records(stream);
        auto first = records.next();
        if (!first) return fail(std::move(first.error()));
        if (!*first || (*first)->type != kBof) return fail("the workbook stream does not begin");
        auto status = check_bof(**first);
        if (!status) return status;
        for (;;) {
            auto record = records.next();
            if (!record) return fail(std::move(record.error()));
            if (!*record || (*record)->type == kEof) return {};
            status = take(**record);
            if (!status) return status;
        }
    }

private:
    static Status check_bof(const Biff8Record& bof) {
        Biff8Reader reader(bof);
        auto const version = reader.u16();
        auto const kind = reader.u16();
        if (!reader.ok()) return damaged(bof, "BOF");
        if (version != kBiff8Version)
            return fail("only Excel 97 and later workbooks (BIFF8) are supported");
        if (kind != kGlobalsSubstream) return fail("the workbook globals are missing");
        return {};
    }

    Status take(const Biff8Record& record) {
        switch (record.type) {
            case kFilePass:
                return fail(kEncryptedMessage);
            case kBoundSheet:
                return read_sheet(record);
            case kSharedStrings:
                return read_shared_strings(record, strings);
            case kFormat:
                return read_format(record);
            case kCellStyle:
                return read_style(record);
            default:
                return {};
        }
    }

    Status read_sheet(const Biff8Record& record) {
        Biff8Reader reader(record);
        auto const offset = reader.u32();
        reader.skip(1);  // visibility: hidden sheets count too
        auto const kind = reader.u8();
        auto name = reader.unicode_string(true);
        if (!reader.ok()) return damaged(record, "sheet");
        if (kind != kVisualBasicModule) sheets.push_back(SheetEntry{std::move(name), offset});
        return {};
    }

    Status read_format(const Biff8Record& record) {
        Biff8Reader reader(record);
        auto const id = reader.u16();
        auto const code = reader.unicode_string(false);
        if (!reader.ok()) return damaged(record, "format");
        formats.define_format(id, code);
        return {};
    }

    Status read_style(const Biff8Record& record) {
        Biff8Reader reader(record);
        reader.skip(2);  // the font
        auto const format = reader.u16();
        if (!reader.ok()) return damaged(record, "cell style");
        formats.add_cell_style(format);
        return {};
    }
};

Failure<std::string> missing_sheet(std::uint32_t offset) {
    return fail("no sheet begins at offset " + std::to_string(offset));
}

struct CellAddress {
    std::uint16_t row = 0;
    std::uint16_t column = 0;
    std::uint16_t style = 0;
};

CellAddress read_address(Biff8Reader& reader) {
    auto const row = reader.u16();
    auto const column = reader.u16();
    auto const style = reader.u16();
    return CellAddress{row, column, style};
}

class SheetCollector {
public:
    SheetCollector(const SharedStrings& strings, const NumberFormats& formats)
        : strings_(strings), formats_(formats) {}
    RangeBuilder cells;

    Status read(std::string_view stream, std::uint32_t offset) {
        if (offset >= stream.size()) return missing_sheet(offset);
        Biff8Stream records(stream, offset);
        auto first = records.next();
        if (!first) return fail(std::move(first.error()));
        if (!*first || (*first)->type != kBof) return missing_sheet(offset);
        int nested = 0;  // charts embedded in the sheet bring their own BOF ... EOF
        for (;;) {
            auto record = records.next();
            if (!record) return fail(std::move(record.error()));
            if (!*record) return fail("the sheet's records end without EOF");
            auto const& r = **record;
            if (r.type == kBof) {
                ++nested;
            } else if (r.type == kEof) {
                if (nested == 0) return {};
                --nested;
            } else if (nested == 0) {
                auto status = take(r);
                if (!status) return status;
            }
        }
    }

private:
    Status take(const Biff8Record& record) {
        Biff8Reader reader(record);
        switch (record.type) {
            case kNumber: {
                auto const at = read_address(reader);
                auto const value = reader.f64();
                if (!reader.ok()) return damaged(record, "NUMBER");
                return put(at, formats_.number_cell(value, at.style));
            }
            case kRk: {
                auto const at = read_address(reader);
                auto const rk = reader.u32();
                if (!reader.ok()) return damaged(record, "RK");
                return put(at, rk_cell(rk, formats_, at.style));
            }
            case kMulRk:
                return take_mulrk(record);
            case kLabelSst: {
                auto const at = read_address(reader);
                auto const index = reader.u32();
                if (!reader.ok()) return damaged(record, "LABELSST");
                auto const text = strings_.get(index);
                if (!text)
                    return fail("cell " + cell_name(at.row, at.column) + ": shared string " +
                                std::to_string(index) + " does not exist");
                return put(at, Text{std::string(*text)});
            }
            case kLabel:
            case kRichString: {
                auto const at = read_address(reader);
                auto text = reader.unicode_string(false);
                if (!reader.ok()) return damaged(record, "LABEL");
                return put(at, Text{std::move(text)});
            }
            case kBoolErr: {
                auto const at = read_address(reader);
                auto const value = reader.u8();
                auto const is_error = reader.u8();
                if (!reader.ok()) return damaged(record, "BOOLERR");
                if (is_error != 0) return put(at, ErrorValue{error_code_text(value)});
                return put(at, Boolean{value != 0});
            }
            case kFormula:
                return take_formula(record);
            case kString:
                return take_formula_string(record);
            default:
                return {};
        }
    }

    // rw, colFirst, (ixfe, RK) for each column, colLast.
    Status take_mulrk(const Biff8Record& record) {
        Biff8Reader reader(record);
        auto const row = reader.u16();
        auto column = reader.u16();
        for (;;) {
            auto const style = reader.u16();
            if (!reader.ok()) return damaged(record, "MULRK");
            if (reader.at_end()) return {};  // that was colLast
            auto const rk = reader.u32();
            if (!reader.ok()) return damaged(record, "MULRK");
            auto status = put(CellAddress{row, column, style}, rk_cell(rk, formats_, style));
            if (!status) return status;
            ++column;
        }
    }

    // The cached result is a double unless its top two bytes are 0xFFFF; then its first byte
    // tells the kind and its third holds a boolean or an error code.
    Status take_formula(const Biff8Record& record) {
        Biff8Reader reader(record);
        auto const at = read_address(reader);
        auto const result = reader.u64();
        if (!reader.ok()) return damaged(record, "FORMULA");
        pending_string_.reset();
        if (result >> 48 != kSpecialResult)
            return put(at, formats_.number_cell(std::bit_cast<double>(result), at.style));
        auto const kind = static_cast<std::uint8_t>(result & 0xFF);
        auto const value = static_cast<std::uint8_t>((result >> 16) & 0xFF);
        switch (kind) {
            case kResultString:
                pending_string_ = at;
                return {};  // the text follows in STRING
            case kResultBoolean:
                return put(at, Boolean{value != 0});
            case kResultError:
                return put(at, ErrorValue{error_code_text(value)});
            case kResultEmptyString:
                return put(at, Text{});
            default:
                return {};
        }
    }

    Status take_formula_string(const Biff8Record& record) {
        if (!pending_string_) return {};
        CellAddress const at = *pending_string_;
        pending_string_.reset();
        Biff8Reader reader(record);
        auto text = reader.unicode_string(false);
        if (!reader.ok()) return damaged(record, "STRING");
        return put(at, Text{std::move(text)});
    }

    Status put(const CellAddress& at, Cell value) {
        return cells.add(at.row, at.column, std::move(value));
    }

    const SharedStrings& strings_;
    const NumberFormats& formats_;
    std::optional<CellAddress> pending_string_;
};

class XlsWorkbook final : public Workbook {
public:
    XlsWorkbook(std::string stream, Globals globals)
        : stream_(std::move(stream)), globals_(std::move(globals)) {
        for (auto const& sheet : globals_.sheets) names_.push_back(sheet.name);
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    Result<Range> worksheet_range(std::string_view sheet_name) override {
        for (auto const& sheet : globals_.sheets) {
            if (sheet.name != sheet_name) continue;
            SheetCollector collector(globals_.strings, globals_.formats);
            auto status = collector.read(stream_, sheet.offset);
            if (!status) return fail(std::move(status.error()));
            return std::move(collector.cells).finish();
        }
        return fail("no sheet named " + std::string(sheet_name));
    }

private:
    std::string stream_;
    Globals globals_;
    std::vector<std::string> names_;
};

}  // namespace

Result<std::unique_ptr<Workbook>> open_xls(WorkbookBytes bytes) {
    auto file = CompoundFile::open(*bytes);
    if (!file) return fail(std::move(file.error()));
    // Encrypted Office Open workbooks travel in a compound file too.
    if (file->has_stream(kEncryptedPackageStream)) return fail(kEncryptedMessage);
    if (!file->has_stream(kWorkbookStream)) {
        if (file->has_stream(kOldWorkbookStream))
            return fail("only Excel 97 and later workbooks (BIFF8) are supported");
        return fail("the compound file holds no workbook");
    }
    auto stream = file->read_stream(kWorkbookStream);
    if (!stream) return fail(std::move(stream.error()));
    Globals globals;
    auto status = globals.read(*stream);
    if (!status) return fail(std::move(status.error()));
    return std::unique_ptr<Workbook>(
        std::make_unique<XlsWorkbook>(std::move(*stream), std::move(globals)));
}

}  // namespace zv::services::spreadsheet
