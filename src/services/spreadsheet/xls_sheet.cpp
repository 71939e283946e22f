/*
 * Walks the records of one sheet from its BOF to the matching EOF and turns those that carry cell
 * values into cells of a RangeBuilder. Each record gets its own reader, whose fields are read in
 * stored order and checked before a cell is added. Shared string indexes and style numbers are
 * resolved through the workbook globals, so those must have been read first. A formula with a text
 * result takes two records, and the collector remembers the cell between them. The first error
 * ends the sheet, and no partial range is returned.
 */
#include "services/spreadsheet/xls_sheet.h"

#include <bit>
#include <optional>
#include <string>

#include "services/spreadsheet/error_codes.h"
#include "services/spreadsheet/rk_number.h"

namespace zv::services::spreadsheet::xls {

namespace {

// The kinds of a formula's cached result that is no number.
constexpr std::uint16_t kSpecialResult = 0xFFFF;
constexpr std::uint8_t kResultString = 0;
constexpr std::uint8_t kResultBoolean = 1;
constexpr std::uint8_t kResultError = 2;
constexpr std::uint8_t kResultEmptyString = 3;

Failure<std::string> missing_sheet(std::uint32_t offset) {
    return fail("no sheet begins at offset " + std::to_string(offset));
}

struct CellAddress {
    std::uint16_t row = 0;
    std::uint16_t column = 0;
    std::uint16_t style = 0;
};

// Does not check the reader: callers read the value too and then test ok() once for both.
CellAddress read_address(BiffReader& reader) {
    auto const row = reader.u16();
    auto const column = reader.u16();
    auto const style = reader.u16();
    return CellAddress{row, column, style};
}

// Serves a single sheet. It keeps references into the globals, which must outlive it.
class SheetCollector {
public:
    explicit SheetCollector(const Globals& globals)
        : text_(globals.text), strings_(globals.strings), formats_(globals.formats) {}
    RangeBuilder cells;

    Status read(std::string_view stream, std::uint32_t offset) {
        // The offset comes from the file, so it is checked against the stream before reading
        // starts there, and the record found must be a BOF.
        if (offset >= stream.size()) return missing_sheet(offset);
        BiffStream records(stream, offset);
        auto first = records.next();
        if (!first) return fail(std::move(first.error()));
        if (!*first || (*first)->type != kBof) return missing_sheet(offset);
        // For BOF, BOF, EOF, EOF the first BOF is read above, the second raises the count to 1,
        // the first EOF lowers it to 0 and the last one ends the sheet. Records in between belong
        // to the embedded part and are passed over.
        int nested = 0;  // charts embedded in the sheet bring their own BOF ... EOF
        for (;;) {
            auto record = records.next();
            if (!record) return fail(std::move(record.error()));
            // Running out of records is an error even if cells were found, since the sheet may
            // have been cut short.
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
    Status take(const BiffRecord& record) {
        BiffReader reader(record);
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
            // Both begin with the address and the text; whatever a rich string holds after that is
            // left unread.
            case kLabel:
            case kRichString: {
                auto const at = read_address(reader);
                auto text = text_.text(reader);
                if (!reader.ok()) return damaged(record, "LABEL");
                return put(at, Text{std::move(text)});
            }
            case kBoolErr: {
                auto const at = read_address(reader);
                auto const value = reader.u8();
                // This second byte tells how to take the first: as an error code if it is not
                // zero, otherwise as a boolean.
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
    Status take_mulrk(const BiffRecord& record) {
        // The number of columns is not stored, so the end of the record shows it. With colFirst 2
        // and two pairs the record has 2 + 2 + 6 + 6 + 2 = 18 bytes: the loop fills columns 2 and
        // 3, then reads two more bytes as a style, finds the end and stops.
        BiffReader reader(record);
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
    Status take_formula(const BiffRecord& record) {
        BiffReader reader(record);
        auto const at = read_address(reader);
        auto const result = reader.u64();
        if (!reader.ok()) return damaged(record, "FORMULA");
        // A formula still waiting for its STRING loses its claim here, or a later STRING could
        // land in the wrong cell.
        pending_string_.reset();
        // The shift leaves the top 16 bits. The number 1.0 is 0x3FF0000000000000, whose top is
        // 0x3FF0, so it is a double. 0xFFFF000000010001 is special: its low byte 1 means boolean
        // and its third byte 1 means true.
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

    Status take_formula_string(const BiffRecord& record) {
        // A STRING with no formula waiting for it is ignored, as is a second one after the same
        // formula, because the address is cleared on first use.
        if (!pending_string_) return {};
        CellAddress const at = *pending_string_;
        pending_string_.reset();
        BiffReader reader(record);
        auto text = text_.text(reader);
        if (!reader.ok()) return damaged(record, "STRING");
        return put(at, Text{std::move(text)});
    }

    Status put(const CellAddress& at, Cell value) {
        return cells.add(at.row, at.column, std::move(value));
    }

    const TextForm& text_;
    const SharedStrings& strings_;
    const NumberFormats& formats_;
    std::optional<CellAddress> pending_string_;
};

}  // namespace

Result<Range> read_sheet(std::string_view stream, std::uint32_t offset, const Globals& globals) {
    SheetCollector collector(globals);
    auto status = collector.read(stream, offset);
    if (!status) return fail(std::move(status.error()));
    // The builder is given up as an rvalue, which ends the collector's use.
    return std::move(collector.cells).finish();
}

}  // namespace zv::services::spreadsheet::xls
