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

namespace zv::spreadsheet {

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

// A formula's cached result is a double unless its last two bytes are 0xFFFF; then the first
// byte tells the kind.
constexpr std::uint8_t kResultString = 0;
constexpr std::uint8_t kResultBoolean = 1;
constexpr std::uint8_t kResultError = 2;
constexpr std::uint8_t kResultEmptyString = 3;

struct SheetEntry {
    std::string name;
    std::uint32_t offset = 0;
};

Status damaged(std::string_view what) {
    return fail("damaged " + std::string(what) + " record");
}

// cstTotal, cstUnique, then the strings, which may run on in CONTINUE records.
Status read_shared_strings(const Biff8Record& record, SharedStrings& strings) {
    Biff8Reader reader(record);
    auto const total = reader.u32();
    auto const unique = reader.u32();
    if (!total || !unique) return damaged("shared strings");
    // The count is only a claim: the strings end where the records end.
    for (std::uint32_t i = 0; i < *unique && !reader.at_end(); ++i) {
        auto text = reader.unicode_string(false);
        if (!text) return damaged("shared strings");
        strings.add(*text);
    }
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
        if (!version || !kind) return damaged("BOF");
        if (*version != kBiff8Version)
            return fail("only Excel 97 and later workbooks (BIFF8) are supported");
        if (*kind != kGlobalsSubstream) return fail("the workbook globals are missing");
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
        auto const visibility = reader.u8();
        auto const kind = reader.u8();
        if (!offset || !visibility || !kind) return damaged("sheet");
        auto name = reader.unicode_string(true);
        if (!name) return damaged("sheet");
        if (*kind != kVisualBasicModule) sheets.push_back(SheetEntry{std::move(*name), *offset});
        return {};
    }

    Status read_format(const Biff8Record& record) {
        Biff8Reader reader(record);
        auto const id = reader.u16();
        if (!id) return damaged("format");
        auto code = reader.unicode_string(false);
        if (!code) return damaged("format");
        formats.define_format(*id, *code);
        return {};
    }

    Status read_style(const Biff8Record& record) {
        Biff8Reader reader(record);
        auto const font = reader.u16();
        auto const format = reader.u16();
        if (!font || !format) return damaged("cell style");
        formats.add_cell_style(*format);
        return {};
    }
};

struct CellAddress {
    std::uint16_t row = 0;
    std::uint16_t column = 0;
    std::uint16_t style = 0;
};

std::optional<CellAddress> read_address(Biff8Reader& reader) {
    auto const row = reader.u16();
    auto const column = reader.u16();
    auto const style = reader.u16();
    if (!row || !column || !style) return std::nullopt;
    return CellAddress{*row, *column, *style};
}

std::optional<double> read_double(Biff8Reader& reader) {
    auto const low = reader.u32();
    auto const high = reader.u32();
    if (!low || !high) return std::nullopt;
    return std::bit_cast<double>((static_cast<std::uint64_t>(*high) << 32) | *low);
}

class SheetCollector {
public:
    SheetCollector(const SharedStrings& strings, const NumberFormats& formats)
        : strings_(strings), formats_(formats) {}
    RangeBuilder cells;

    Status read(std::string_view stream, std::uint32_t offset) {
        if (offset >= stream.size()) return fail("the sheet's records are missing");
        Biff8Stream records(stream, offset);
        auto first = records.next();
        if (!first) return fail(std::move(first.error()));
        if (!*first || (*first)->type != kBof) return fail("the sheet's records are missing");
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
        if (record.type == kString) return take_formula_string(record);
        Biff8Reader reader(record);
        switch (record.type) {
            case kNumber: {
                auto const at = read_address(reader);
                auto const value = at ? read_double(reader) : std::nullopt;
                if (!value) return damaged("NUMBER");
                return put(*at, formats_.number_cell(*value, at->style));
            }
            case kRk: {
                auto const at = read_address(reader);
                auto const rk = at ? reader.u32() : std::nullopt;
                if (!rk) return damaged("RK");
                return put(*at, rk_cell(*rk, formats_, at->style));
            }
            case kMulRk:
                return take_mulrk(reader);
            case kLabelSst: {
                auto const at = read_address(reader);
                auto const index = at ? reader.u32() : std::nullopt;
                if (!index) return damaged("LABELSST");
                auto const text = strings_.get(*index);
                if (!text)
                    return fail("cell " + cell_name(at->row, at->column) + ": shared string " +
                                std::to_string(*index) + " does not exist");
                return put(*at, Text{std::string(*text)});
            }
            case kLabel:
            case kRichString: {
                auto const at = read_address(reader);
                auto text = at ? reader.unicode_string(false) : std::nullopt;
                if (!text) return damaged("LABEL");
                return put(*at, Text{std::move(*text)});
            }
            case kBoolErr: {
                auto const at = read_address(reader);
                auto const value = at ? reader.u8() : std::nullopt;
                auto const is_error = value ? reader.u8() : std::nullopt;
                if (!is_error) return damaged("BOOLERR");
                if (*is_error != 0) return put(*at, ErrorValue{error_code_text(*value)});
                return put(*at, Boolean{*value != 0});
            }
            case kFormula:
                return take_formula(reader);
            default:
                return {};
        }
    }

    // rw, colFirst, (ixfe, RK) for each column, colLast.
    Status take_mulrk(Biff8Reader& reader) {
        auto const row = reader.u16();
        auto const first = reader.u16();
        if (!row || !first) return damaged("MULRK");
        std::uint16_t column = *first;
        for (;;) {
            auto const style = reader.u16();
            if (!style) return damaged("MULRK");
            if (reader.at_end()) return {};  // that was colLast
            auto const rk = reader.u32();
            if (!rk) return damaged("MULRK");
            auto status = put(CellAddress{*row, column, *style}, rk_cell(*rk, formats_, *style));
            if (!status) return status;
            ++column;
        }
    }

    Status take_formula(Biff8Reader& reader) {
        auto const at = read_address(reader);
        if (!at) return damaged("FORMULA");
        std::uint8_t result[8];
        for (auto& b : result) {
            auto const v = reader.u8();
            if (!v) return damaged("FORMULA");
            b = *v;
        }
        pending_string_.reset();
        if (result[6] != 0xFF || result[7] != 0xFF) {
            std::uint64_t bits = 0;
            for (int i = 7; i >= 0; --i) bits = (bits << 8) | result[i];
            return put(*at, formats_.number_cell(std::bit_cast<double>(bits), at->style));
        }
        switch (result[0]) {
            case kResultString:
                pending_string_ = *at;
                return {};  // the text follows in STRING
            case kResultBoolean:
                return put(*at, Boolean{result[2] != 0});
            case kResultError:
                return put(*at, ErrorValue{error_code_text(result[2])});
            case kResultEmptyString:
                return put(*at, Text{});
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
        if (!text) return damaged("STRING");
        return put(at, Text{std::move(*text)});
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

}  // namespace zv::spreadsheet
