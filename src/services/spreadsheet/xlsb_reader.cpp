// Binary Office Open workbooks: the package of xlsx with BIFF12 record streams in place of
// XML for the workbook, the shared strings, the styles and the sheets.

#include <optional>
#include <string>
#include <vector>

#include "services/spreadsheet/biff12_records.h"
#include "services/spreadsheet/error_codes.h"
#include "services/spreadsheet/number_format.h"
#include "services/spreadsheet/package_relationships.h"
#include "services/spreadsheet/readers.h"
#include "services/spreadsheet/rk_number.h"
#include "services/spreadsheet/shared_strings.h"
#include "services/spreadsheet/text_codec.h"

namespace zv::services::spreadsheet {

namespace {

// Upper limits in bytes, passed to the archive whenever one of these parts is read. Each kind of
// part has its own, from 16 MiB for the workbook and the styles to 256 MiB for a sheet.
constexpr std::size_t kMaxWorkbookPartBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxSharedStringsBytes = 128u * 1024 * 1024;
constexpr std::size_t kMaxStylesBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxSheetBytes = 256u * 1024 * 1024;

// Record types.
constexpr std::uint32_t kRowHeader = 0;
// The cell records have the consecutive types 1 to 11, and SheetCollector relies on that: it tells
// them from other records by comparing with kFormulaError, the highest.
constexpr std::uint32_t kCellBlank = 1;
constexpr std::uint32_t kCellRk = 2;
constexpr std::uint32_t kCellError = 3;
constexpr std::uint32_t kCellBool = 4;
constexpr std::uint32_t kCellReal = 5;
constexpr std::uint32_t kCellString = 6;
constexpr std::uint32_t kCellSharedString = 7;
constexpr std::uint32_t kFormulaString = 8;
constexpr std::uint32_t kFormulaNumber = 9;
constexpr std::uint32_t kFormulaBool = 10;
constexpr std::uint32_t kFormulaError = 11;
constexpr std::uint32_t kSharedStringItem = 19;
constexpr std::uint32_t kFormat = 44;
constexpr std::uint32_t kCellStyle = 47;
constexpr std::uint32_t kWorkbookProperties = 153;
constexpr std::uint32_t kBundleSheet = 156;
constexpr std::uint32_t kBeginCellStyles = 617;
constexpr std::uint32_t kEndCellStyles = 618;

// Stands in the length field of a nullable string that is absent, which differs from a length of
// 0.
constexpr std::uint32_t kNullStringUnits = 0xFFFFFFFF;
constexpr std::uint32_t k1904DatesFlag = 0x01;

Status damaged(std::string_view what) {
    return fail("damaged " + std::string(what) + " record");
}

// For a part already in memory. The closing finish() is needed because feed() cannot know that no
// more bytes will come.
Status parse_records(std::string_view data, const Biff12Parser::RecordSink& sink) {
    Biff12Parser parser(sink);
    auto status = parser.feed(data);
    if (!status) return status;
    return parser.finish();
}

// Parses a part while the archive delivers it, so a large sheet need not be held whole. The parser
// lives across the chunks, since their borders need not fall between records. finish() runs only
// if streaming succeeded, which keeps the first error, and the part's name is put before the
// message.
Status stream_records(const ZipArchive& archive, const std::string& part, std::size_t limit,
                      const Biff12Parser::RecordSink& sink) {
    Biff12Parser parser(sink);
    auto status = archive.stream(part, limit,
                                 [&parser](std::string_view chunk) { return parser.feed(chunk); });
    if (status) status = parser.finish();
    if (!status) return fail(part + ": " + status.error());
    return {};
}

// A sheet as the workbook part lists it; the relationship id still has to be resolved to the part
// that holds the cells.
struct SheetEntry {
    std::string name;
    std::string relationship_id;
};

// BrtBundleSh: hsState, iTabID, strRelID (nullable), strName.
Status read_bundle_sheet(std::string_view data, std::vector<SheetEntry>& sheets) {
    ByteReader reader(data);
    // Passes over hsState and iTabID, four bytes each.
    reader.skip(8);
    std::string relationship_id;
    auto const units = reader.u32();
    // The marker must be tested before the length is used, or it would ask for 8,589,934,590
    // bytes. Widening to size_t before doubling keeps a large count from wrapping in 32 bits where
    // size_t is wider.
    if (units != kNullStringUnits)
        relationship_id = utf16le_to_utf8(reader.take(std::size_t{units} * 2));
    auto name = read_wide_string(reader);
    if (!reader.ok()) return damaged("sheet");
    sheets.push_back(SheetEntry{std::move(name), std::move(relationship_id)});
    return {};
}

// BrtSSTItem: a RichStr, whose first byte holds flags and whose string follows.
Status read_shared_string(std::string_view data, SharedStrings& strings) {
    ByteReader reader(data);
    reader.skip(1);
    // Only the plain text is kept; formatting data that may follow it in the item is not read.
    auto const text = read_wide_string(reader);
    if (!reader.ok()) return damaged("shared string");
    // Cells refer to strings by position, so each item must be added, in the order read, an empty
    // one too.
    strings.add(text);
    return {};
}

// Fills the number formats from the styles part. Style records count only between the begin and
// end records of the cell styles, because cells number their styles within that block. If two
// style records from outside it were added first, a cell's style 0 would find the wrong entry and
// every later number would be off by two.
class StylesCollector {
public:
    explicit StylesCollector(NumberFormats& formats) : formats_(formats) {}

    Status record(const Biff12Record& r) {
        if (r.type == kBeginCellStyles)
            in_cell_styles_ = true;
        else if (r.type == kEndCellStyles)
            in_cell_styles_ = false;
        else if (r.type == kFormat)
            return read_format(r.data);
        else if (r.type == kCellStyle && in_cell_styles_)
            return read_style(r.data);
        return {};
    }

private:
    Status read_format(std::string_view data) {
        ByteReader reader(data);
        auto const id = reader.u16();
        auto const code = read_wide_string(reader);
        if (!reader.ok()) return damaged("number format");
        // The id is the one style records name, so formats are stored by id, while styles are
        // stored by position.
        formats_.define_format(id, code);
        return {};
    }
    Status read_style(std::string_view data) {
        ByteReader reader(data);
        reader.skip(2);  // the parent style
        auto const format = reader.u16();
        if (!reader.ok()) return damaged("cell style");
        formats_.add_cell_style(format);
        return {};
    }

    NumberFormats& formats_;
    bool in_cell_styles_ = false;
};

// Builds one sheet's cells from its records. A cell record holds its column but not its row, which
// comes from the last row header, so the records must arrive in file order.
class SheetCollector {
public:
    SheetCollector(const SharedStrings& strings, const NumberFormats& formats)
        : strings_(strings), formats_(formats) {}
    RangeBuilder cells;

    Status record(const Biff12Record& r) {
        if (r.type == kRowHeader) {
            ByteReader reader(r.data);
            auto const row = reader.u32();
            if (!reader.ok()) return damaged("row");
            row_ = row;
            return {};
        }
        // What remains are types 2 to 11, which share a beginning: the column, then a field with
        // the style. Blank cells carry only formatting and add nothing to the range.
        if (r.type > kFormulaError || r.type == kCellBlank) return {};
        ByteReader reader(r.data);
        auto const column = reader.u32();
        // The style takes the low 24 bits and the top byte is something else: 0x01000005 gives
        // style 5.
        auto const style = reader.u32() & 0xFFFFFF;
        if (!reader.ok()) return damaged("cell");
        auto cell = read_value(r.type, reader, style);
        // read_value does not know the position, so the cell's name is added to its message here.
        if (!cell) return fail("cell " + cell_name(row_, column) + ": " + cell.error());
        return cells.add(row_, column, std::move(*cell));
    }

private:
    // The cell's value, read after its column and style.
    Result<Cell> read_value(std::uint32_t type, ByteReader& reader, std::uint32_t style) const {
        // Formula records share the cases of plain cells because their cached result stands in the
        // same place; the formula behind it is left unread. Each case checks the reader before it
        // uses the value.
        switch (type) {
            case kCellRk: {
                auto const rk = reader.u32();
                if (!reader.ok()) return fail("damaged number");
                return rk_cell(rk, formats_, style);
            }
            case kCellReal:
            case kFormulaNumber: {
                auto const value = reader.f64();
                if (!reader.ok()) return fail("damaged number");
                return formats_.number_cell(value, style);
            }
            case kCellBool:
            case kFormulaBool: {
                auto const value = reader.u8();
                if (!reader.ok()) return fail("damaged boolean");
                return Cell{Boolean{value != 0}};
            }
            case kCellError:
            case kFormulaError: {
                auto const code = reader.u8();
                if (!reader.ok()) return fail("damaged error");
                return Cell{ErrorValue{error_code_text(code)}};
            }
            case kCellString:
            case kFormulaString: {
                auto text = read_wide_string(reader);
                if (!reader.ok()) return fail("damaged string");
                return Cell{Text{std::move(text)}};
            }
            case kCellSharedString: {
                auto const index = reader.u32();
                if (!reader.ok()) return fail("damaged string");
                auto const text = strings_.get(index);
                // An index beyond the table is an error, not an empty cell, so that lost text does
                // not go unnoticed.
                if (!text)
                    return fail("shared string " + std::to_string(index) + " does not exist");
                return Cell{Text{std::string(*text)}};
            }
            // record() lets through only types that have a case above, so this is for
            // completeness.
            default:
                return Cell{Empty{}};
        }
    }

    const SharedStrings& strings_;
    const NumberFormats& formats_;
    // Stays 0 until the first row header arrives.
    std::uint64_t row_ = 0;
};

// Opening reads only the relationships and the sheet list, through load_sheet_list(), which must
// succeed before the other methods are of use. Shared strings and styles wait for the first
// worksheet_range() call and are then kept. Sheets are not kept: each call parses the part again.
class XlsbWorkbook final : public Workbook {
public:
    XlsbWorkbook(WorkbookBytes bytes, ZipArchive archive, std::string workbook_part)
        : bytes_(std::move(bytes)),
          archive_(std::move(archive)),
          workbook_part_(std::move(workbook_part)) {}

    Status load_sheet_list() {
        auto relationships = read_relationships(archive_, workbook_part_);
        if (!relationships) return fail(std::move(relationships.error()));
        // Kept as a member because the shared strings and the styles are looked up in it later.
        relationships_ = std::move(*relationships);
        auto content = archive_.read(workbook_part_, kMaxWorkbookPartBytes);
        if (!content) return fail(std::move(content.error()));
        std::vector<SheetEntry> sheets;
        // The date system is only noted here and applied when the formats are loaded, so it does
        // not matter whether the properties come before or after the sheets.
        auto status = parse_records(*content, [this, &sheets](const Biff12Record& r) -> Status {
            if (r.type == kBundleSheet) return read_bundle_sheet(r.data, sheets);
            if (r.type == kWorkbookProperties) return read_workbook_properties(r.data);
            return {};
        });
        if (!status) return fail(workbook_part_ + ": " + status.error());
        // Done after the whole part has parsed, so a damaged record leaves the directory
        // untouched.
        for (auto& sheet : sheets) {
            sheets_.add(std::move(sheet.name), sheet.relationship_id, relationships_);
        }
        return {};
    }

    const std::vector<std::string>& sheet_names() const override { return sheets_.names(); }

    Result<Range> worksheet_range(std::string_view sheet_name) override {
        // The sheet is looked up first, so an unknown name fails without loading the shared parts.
        auto part = sheets_.part_of(sheet_name, archive_);
        if (!part) return fail(std::move(part).error());
        auto loaded = load_shared_parts();
        if (!loaded) return fail(std::move(loaded.error()));
        SheetCollector collector(strings_, formats_);
        auto status =
            stream_records(archive_, *part, kMaxSheetBytes,
                           [&collector](const Biff12Record& r) { return collector.record(r); });
        if (!status) return fail(std::move(status.error()));
        return std::move(collector.cells).finish();
    }

private:
    // BrtWbProp: its flags say which date system the workbook counts in.
    Status read_workbook_properties(std::string_view data) {
        ByteReader reader(data);
        auto const flags = reader.u32();
        if (!reader.ok()) return damaged("workbook properties");
        dates_1904_ = (flags & k1904DatesFlag) != 0;
        return {};
    }

    Status load_shared_parts() {
        if (shared_loaded_) return {};
        // Both tables are built in locals and moved into the members only at the end. If a part
        // fails, the members stay empty and shared_loaded_ stays false, so the next call starts
        // afresh without doubled strings or styles.
        SharedStrings strings;
        NumberFormats formats;
        // A workbook without this relationship, or whose target is not in the archive, is accepted
        // with an empty table. Only a cell that refers to a shared string then fails. The styles
        // below are treated the same way.
        if (auto const r = find_relationship(relationships_, "sharedStrings");
            r && archive_.contains(r->target)) {
            auto status = stream_records(archive_, r->target, kMaxSharedStringsBytes,
                                         [&strings](const Biff12Record& record) -> Status {
                                             if (record.type != kSharedStringItem) return {};
                                             return read_shared_string(record.data, strings);
                                         });
            if (!status) return status;
        }
        if (auto const r = find_relationship(relationships_, "styles");
            r && archive_.contains(r->target)) {
            StylesCollector collector(formats);
            auto status = stream_records(
                archive_, r->target, kMaxStylesBytes,
                [&collector](const Biff12Record& record) { return collector.record(record); });
            if (!status) return status;
        }
        // Must come before the move into formats_, and applies even if the workbook has no styles
        // part.
        if (dates_1904_) formats.use_1904_dates();
        strings_ = std::move(strings);
        formats_ = std::move(formats);
        shared_loaded_ = true;
        return {};
    }

    // Declared before archive_, which was opened over these bytes: members are destroyed in
    // reverse order, so the bytes outlast the archive.
    WorkbookBytes bytes_;
    ZipArchive archive_;
    std::string workbook_part_;
    std::vector<Relationship> relationships_;
    SheetDirectory sheets_;
    SharedStrings strings_;
    NumberFormats formats_;
    bool shared_loaded_ = false;
    bool dates_1904_ = false;
};

}  // namespace

Result<std::unique_ptr<Workbook>> open_xlsb(WorkbookBytes bytes, ZipArchive archive,
                                            std::string workbook_part) {
    auto workbook = std::make_unique<XlsbWorkbook>(std::move(bytes), std::move(archive),
                                                   std::move(workbook_part));
    // The sheet list is read before the workbook is handed out, so a caller gets either one with
    // its sheet names ready or the error.
    auto status = workbook->load_sheet_list();
    if (!status) return fail(std::move(status.error()));
    return std::unique_ptr<Workbook>(std::move(workbook));
}

}  // namespace zv::services::spreadsheet
