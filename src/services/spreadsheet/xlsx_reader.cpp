// Office Open XML workbooks: workbook.xml for the sheets, sharedStrings.xml, styles.xml for
// the number formats that make a number a date, and each sheet's XML read as a stream.

#include <charconv>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "services/spreadsheet/cell_reference.h"
#include "services/spreadsheet/number_format.h"
#include "services/spreadsheet/package_relationships.h"
#include "services/spreadsheet/prefetched_entry.h"
#include "services/spreadsheet/readers.h"
#include "services/spreadsheet/shared_strings.h"
#include "services/spreadsheet/sheet_data_scanner.h"
#include "services/spreadsheet/text_codec.h"
#include "services/spreadsheet/xml_stream.h"
#include "util/text.h"

namespace zv::services::spreadsheet {

namespace {

// Byte limits handed to the reads of the parts. The sheet limit is used twice, for the prefetched
// read and for the second read that the XML parser makes when the scanner gives up.
constexpr std::size_t kMaxWorkbookPartBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxSharedStringsBytes = 128u * 1024 * 1024;
constexpr std::size_t kMaxStylesBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxSheetBytes = 256u * 1024 * 1024;

// A missing attribute and one that does not parse give the same nullopt, so callers fall back with
// value_or(0) or skip the element without telling the two apart.
std::optional<std::uint32_t> parse_u32(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    auto const value = parse_unsigned(*text, 0xFFFFFFFFu);
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// Numbers as spreadsheet programs write them ("12.5", "1E-007"), read directly; other forms
// go through the general parser.
std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    auto const [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars also accepts words such as "inf" and "nan". Asking for a leading digit or
    // minus sign sends those to parse_f64, as it does ".5" and "+1".
    bool const plain =
        !text.empty() && (text.front() == '-' || (text.front() >= '0' && text.front() <= '9'));
    // The whole text must be consumed: for "12.5x" from_chars succeeds with 12.5 but stops at the
    // x, so the text goes to parse_f64 instead of being cut short. A value out of range for a
    // double sets ec and takes the same way.
    if (plain && ec == std::errc() && end == text.data() + text.size()) return value;
    return parse_f64(text);
}

// The t attribute of a cell.
enum class CellType {
    Number,
    SharedString,
    InlineString,
    FormulaString,
    Boolean,
    Error,
    Date,
    Unknown
};

// An unlisted t gives Unknown and no error here. make_cell rejects it later, and just for a cell
// that has a value, so an empty cell of an unknown type still reads as empty.
CellType cell_type(std::string_view t) {
    if (t == "n") return CellType::Number;
    if (t == "s") return CellType::SharedString;
    if (t == "inlineStr") return CellType::InlineString;
    if (t == "str") return CellType::FormulaString;
    if (t == "b") return CellType::Boolean;
    if (t == "e") return CellType::Error;
    if (t == "d") return CellType::Date;
    return CellType::Unknown;
}

struct SheetEntry {
    std::string name;
    std::string relationship_id;
};

// <workbookPr date1904="1"/><sheets><sheet name="..." r:id="..."/></sheets>
class WorkbookPartReader final : public XmlHandler {
public:
    std::vector<SheetEntry> sheets;
    bool dates_1904 = false;

    Status start_element(const XmlName& name, const XmlAttributes& attributes) override {
        if (name.local == "workbookPr") {
            // An absent date1904 leaves the flag false, as does any value other than "1" or
            // "true".
            auto const flag = attributes.get("date1904");
            dates_1904 = flag && (*flag == "1" || *flag == "true");
            return {};
        }
        if (name.local != "sheet") return {};
        auto const sheet_name = attributes.get("name");
        if (!sheet_name) return fail("a sheet without a name");
        // "id" finds r:id because stream_part asks for local names, which drop the prefix; sheetId
        // is a different local name and does not match. A missing id is stored as an empty string,
        // and the entry keeps its place in document order.
        sheets.push_back(
            SheetEntry{std::string(*sheet_name), std::string(attributes.get("id").value_or(""))});
        return {};
    }
    Status end_element(const XmlName&) override { return {}; }
    Status characters(std::string_view) override { return {}; }
};

// <sst><si><t>..</t></si><si><r><t>..</t></r>...</si></sst>; phonetic runs (<rPh>) are
// reading aids, not part of the text.
class SharedStringsReader final : public XmlHandler {
public:
    SharedStrings strings;

    // Text is collected just from a <t> inside an <si> and outside phonetic runs. Rich text has
    // one <t> for each run and they append to the same item, so runs "ab" and "cd" become the
    // single string "abcd".
    Status start_element(const XmlName& name, const XmlAttributes&) override {
        if (name.local == "si") {
            in_item_ = true;
            item_.clear();
        } else if (name.local == "rPh") {
            ++phonetic_depth_;
        } else if (name.local == "t" && in_item_ && phonetic_depth_ == 0) {
            in_text_ = true;
        }
        return {};
    }
    Status end_element(const XmlName& name) override {
        if (name.local == "si") {
            // Cells refer to strings by position, so an <si> adds an entry even when it has no
            // text; skipping an empty one would shift the index of those after it. Escapes are
            // decoded here, on the joined text, because the parser may deliver one escape in two
            // pieces.
            strings.add(decode_ooxml_escapes(item_));
            in_item_ = false;
        } else if (name.local == "rPh") {
            --phonetic_depth_;
        } else if (name.local == "t") {
            in_text_ = false;
        }
        return {};
    }
    Status characters(std::string_view text) override {
        // Whitespace between the elements also arrives here and is dropped, since in_text_ is set
        // just inside a <t>.
        if (in_text_) item_.append(text);
        return {};
    }

private:
    std::string item_;
    bool in_item_ = false;
    bool in_text_ = false;
    int phonetic_depth_ = 0;
};

// <numFmts><numFmt numFmtId="164" formatCode="..."/></numFmts><cellXfs><xf numFmtId=".."/>
class StylesReader final : public XmlHandler {
public:
    explicit StylesReader(NumberFormats& formats) : formats_(formats) {}

    Status start_element(const XmlName& name, const XmlAttributes& attributes) override {
        if (name.local == "numFmt") {
            auto const id = parse_u32(attributes.get("numFmtId"));
            // A format whose id is missing or unreadable is skipped, while a missing formatCode
            // defines the id with an empty code.
            if (id) formats_.define_format(*id, attributes.get("formatCode").value_or(""));
        } else if (name.local == "cellXfs") {
            in_cell_xfs_ = true;
        } else if (name.local == "xf" && in_cell_xfs_) {
            // A cell's s attribute is a position in this list: s="2" means the third <xf> of
            // cellXfs. An <xf> without a usable numFmtId is therefore added with format 0 to keep
            // the positions aligned. Other lists, such as cellStyleXfs, hold <xf> elements too,
            // and in_cell_xfs_ keeps them out.
            formats_.add_cell_style(parse_u32(attributes.get("numFmtId")).value_or(0));
        }
        return {};
    }
    Status end_element(const XmlName& name) override {
        if (name.local == "cellXfs") in_cell_xfs_ = false;
        return {};
    }
    Status characters(std::string_view) override { return {}; }

private:
    NumberFormats& formats_;
    bool in_cell_xfs_ = false;
};

// <sheetData><row r="1"><c r="A1" t="s" s="2"><v>0</v></c>...</row></sheetData>, from the
// XML parser's events or from the scanner.
class SheetReader final : public XmlHandler, public SheetCells {
public:
    // The formats are held by reference and consulted as cells end, so they must be complete
    // before reading starts and must outlive the reader.
    explicit SheetReader(const NumberFormats& formats) : formats_(formats) {}
    RangeBuilder cells;

    // Shared-string cells are read before the table may be ready; they take their text here.
    Status fill_shared_strings(const SharedStrings& strings) {
        // Call this once the sheet has been read to its end. It replaces the empty text that
        // add_shared_string left at p.cell, and the stored row and column serve to name the cell
        // when its index is not in the table.
        for (auto const& p : shared_) {
            auto const text = strings.get(p.string_index);
            if (!text)
                return fail("cell " + cell_name(p.row, p.column) + ": shared string " +
                            std::to_string(p.string_index) + " does not exist");
            auto status = cells.fill_text(p.cell, *text);
            if (!status) return status;
        }
        return {};
    }

    // Rows and cells go to the same start_row and start_cell that the scanner calls, so both
    // routes share one set of rules. Below a cell just the value, the inline text and its phonetic
    // runs matter; a formula in <f> sets no flag, so characters drops its text.
    Status start_element(const XmlName& name, const XmlAttributes& attributes) override {
        std::string_view const local = name.local;
        if (local == "row") return start_row(attributes.get("r"));
        if (local == "c") return start_cell(attributes);
        if (!in_cell_) return {};
        if (local == "v") {
            in_value_ = true;
        } else if (local == "is") {
            // Stays set until the next start_cell, because make_cell uses it to recognise inline
            // text in a cell that has no t attribute.
            has_inline_ = true;
        } else if (local == "rPh") {
            ++phonetic_depth_;
        } else if (local == "t" && has_inline_ && phonetic_depth_ == 0) {
            in_inline_text_ = true;
        }
        return {};
    }

    Status end_element(const XmlName& name) override {
        std::string_view const local = name.local;
        // end_cell resets the text flags itself, so nothing below has to run for the end of a
        // cell.
        if (local == "c" && in_cell_) return end_cell();
        if (local == "v")
            in_value_ = false;
        else if (local == "t")
            in_inline_text_ = false;
        else if (local == "rPh")
            --phonetic_depth_;
        return {};
    }

    Status characters(std::string_view text) override {
        if (in_value_)
            value_.append(text);
        else if (in_inline_text_)
            inline_.append(text);
        return {};
    }

    // A row without r follows the one before it: after a row with r="5" it becomes row 6. The
    // column count restarts here, so a first cell without a reference lands in the first column.
    Status start_row(std::optional<std::string_view> r) override {
        if (r) {
            auto const row = parse_row_number(*r);
            if (!row) return fail("invalid row number " + std::string(*r));
            row_ = *row;
        } else {
            row_ = next_row_;
        }
        next_row_ = row_ + 1;
        next_column_ = 0;
        return {};
    }

    Status start_cell(std::optional<std::string_view> reference,
                      std::optional<std::string_view> type,
                      std::optional<std::string_view> style) override {
        // A cell without a reference follows the one before it.
        position_ = CellPosition{row_, next_column_};
        // A missing t means a number, which is the default of the format. An unknown t is kept as
        // it is until make_cell.
        type_ = type ? cell_type(*type) : CellType::Number;
        if (reference) {
            auto const position = parse_cell_reference(*reference);
            if (!position) return fail("invalid cell reference " + std::string(*reference));
            // A reference sets the row as well as the column, so it overrides the row given by
            // start_row for this cell. Cells without a reference still take row_.
            position_ = *position;
        }
        style_ = parse_u32(style).value_or(0);
        // The buffers are shared by all cells of the sheet. Without this reset, a cell without a
        // value would show the text of the one before it.
        value_.clear();
        inline_.clear();
        has_inline_ = false;
        in_cell_ = true;
        return {};
    }

    // Appends without looking at in_value_, which belongs to the parser's events. The text may
    // come in several pieces between start_cell and end_cell.
    void cell_value(std::string_view text) override { value_.append(text); }

    Status end_cell() override {
        in_cell_ = false;
        in_value_ = false;
        in_inline_text_ = false;
        // Counted from the position actually used, so after a cell at C3 one without a reference
        // goes to D3.
        next_column_ = position_.column + 1;
        // A shared-string cell without an index has nothing to look up and goes on to make_cell,
        // which returns an empty cell.
        if (type_ == CellType::SharedString && !value_.empty()) return add_shared_string();
        auto cell = make_cell();
        if (!cell)
            return fail("cell " + cell_name(position_.row, position_.column) + ": " + cell.error());
        return cells.add(position_.row, position_.column, std::move(*cell));
    }

private:
    // The last of each attribute wins, as the parser's local names see them.
    Status start_cell(const XmlAttributes& attributes) {
        // One pass fills all three. The views point into the parser's memory, which is valid just
        // during the callback, so start_cell parses them at once and keeps no view.
        std::optional<std::string_view> reference, type, style;
        attributes.for_each([&](const XmlName& name, const XML_Char* value) {
            if (name.local == "r")
                reference = value;
            else if (name.local == "t")
                type = value;
            else if (name.local == "s")
                style = value;
        });
        return start_cell(reference, type, style);
    }

    Status add_shared_string() {
        auto const index = parse_unsigned(value_, ~std::uint64_t{0});
        if (!index)
            return fail("cell " + cell_name(position_.row, position_.column) +
                        ": invalid shared string index " + value_);
        // The size is taken before the add, so it is the index the new cell gets; with 7 cells
        // stored, the entry records 7. Swapping the two lines would make fill_shared_strings write
        // to the wrong cell.
        shared_.push_back(SharedStringCell{cells.size(), position_.row, position_.column, *index});
        return cells.add(position_.row, position_.column, Text{});
    }

    // The order of the tests decides what an empty cell becomes. Inline and formula strings are
    // handled before the test for an empty value, so they give an empty text, while a number,
    // boolean, error, date or unknown type without a value gives Empty.
    Result<Cell> make_cell() const {
        if (type_ == CellType::SharedString) return Cell{Empty{}};
        if (type_ == CellType::InlineString || (has_inline_ && type_ == CellType::Number))
            return Cell{Text{decode_ooxml_escapes(inline_)}};
        if (type_ == CellType::FormulaString) return Cell{Text{decode_ooxml_escapes(value_)}};
        if (value_.empty()) return Cell{Empty{}};  // a formatted cell without a value
        if (type_ == CellType::Boolean) {
            if (value_ == "1" || value_ == "true") return Cell{Boolean{true}};
            if (value_ == "0" || value_ == "false") return Cell{Boolean{false}};
            return fail("invalid boolean " + value_);
        }
        if (type_ == CellType::Error) return Cell{ErrorValue{value_}};
        if (type_ == CellType::Date) return Cell{DateTimeText{value_}};
        if (type_ != CellType::Number) return fail("unknown cell type");
        auto const number = parse_number(value_);
        if (!number) return fail("invalid number " + value_);
        // The style's number format decides here whether the number becomes a date, which is why
        // the styles must be read before the sheet.
        return formats_.number_cell(*number, style_);
    }

    struct SharedStringCell {
        std::size_t cell;  // index in `cells`
        std::uint64_t row;
        std::uint64_t column;
        std::uint64_t string_index;
    };

    const NumberFormats& formats_;
    std::vector<SharedStringCell> shared_;
    std::uint64_t row_ = 0;
    std::uint64_t next_row_ = 0;
    std::uint64_t next_column_ = 0;
    CellPosition position_;
    CellType type_ = CellType::Number;
    std::uint32_t style_ = 0;
    std::string value_;
    std::string inline_;
    bool in_cell_ = false;
    bool in_value_ = false;
    bool has_inline_ = false;
    bool in_inline_text_ = false;
    int phonetic_depth_ = 0;
};

// Feeds the part to the parser chunk by chunk, so it need not be held in memory as a whole. A
// failure in the handler returns through the callback's status, and finish runs just after a
// complete read, so an early error is not replaced by one about a cut-off document. Errors carry
// the part's name.
Status stream_part(const ZipArchive& archive, const std::string& part, std::size_t limit,
                   XmlHandler& handler) {
    XmlStream stream(handler, XmlNames::LocalOnly);
    auto status = archive.stream(part, limit,
                                 [&stream](std::string_view chunk) { return stream.feed(chunk); });
    if (status) status = stream.finish();
    if (!status) return fail(part + ": " + status.error());
    return {};
}

// The shared strings through a handle of their own on the bytes, so that they can be read on
// another thread.
Result<SharedStrings> read_shared_strings(WorkbookBytes bytes, std::string part) {
    // The parameters are taken by value, so the task depends on nothing that belongs to the
    // calling thread.
    auto archive = ZipArchive::open(*bytes);
    if (!archive) return fail(std::move(archive.error()));
    SharedStringsReader reader;
    auto status = stream_part(*archive, part, kMaxSharedStringsBytes, reader);
    if (!status) return fail(std::move(status.error()));
    return std::move(reader.strings);
}

Result<NumberFormats> read_formats(const ZipArchive& archive,
                                   const std::vector<Relationship>& relationships) {
    NumberFormats formats;
    auto const r = find_relationship(relationships, "styles");
    // Styles are optional: without the relationship or the part, the default formats are returned
    // and reading goes on. A part that exists but fails to parse is an error.
    if (!r || !archive.contains(r->target)) return formats;
    StylesReader reader(formats);
    auto status = stream_part(archive, r->target, kMaxStylesBytes, reader);
    if (!status) return fail(std::move(status.error()));
    return formats;
}

class XlsxWorkbook final : public Workbook {
public:
    XlsxWorkbook(WorkbookBytes bytes, ZipArchive archive, std::string workbook_part,
                 XlsxSheetReading reading)
        : bytes_(std::move(bytes)),
          archive_(std::move(archive)),
          workbook_part_(std::move(workbook_part)),
          reading_(reading) {}

    // Must succeed before the workbook is used; open_xlsx sees to that. The relationships are kept
    // because they resolve the sheets here and find the styles and shared strings later.
    Status load_sheet_list() {
        auto relationships = read_relationships(archive_, workbook_part_);
        if (!relationships) return fail(std::move(relationships.error()));
        relationships_ = std::move(*relationships);
        WorkbookPartReader reader;
        auto status = stream_part(archive_, workbook_part_, kMaxWorkbookPartBytes, reader);
        if (!status) return status;
        for (auto& sheet : reader.sheets) {
            sheets_.add(std::move(sheet.name), sheet.relationship_id, relationships_);
        }
        dates_1904_ = reader.dates_1904;
        return {};
    }

    const std::vector<std::string>& sheet_names() const override { return sheets_.names(); }

    // Reads one sheet, plus the styles and shared strings if an earlier call has not stored them.
    // Those are written to members without a lock, so calls on one workbook must not overlap.
    Result<Range> worksheet_range(std::string_view sheet_name) override {
        auto part = sheets_.part_of(sheet_name, archive_);
        if (!part) return fail(std::move(part).error());
        // The sheet inflates on a thread of its own while the styles are read, and the shared
        // strings are read on another while the sheet is parsed.
        auto sheet = PrefetchedEntry::start(*bytes_, *part, kMaxSheetBytes);
        if (!sheet) return fail(std::move(sheet.error()));
        // The formats must be complete before read_cells, since numbers are converted as their
        // cells end. Shared strings can arrive later because their cells are filled in afterwards.
        if (!formats_) {
            auto formats = read_formats(archive_, relationships_);
            if (!formats) return fail(std::move(formats.error()));
            // Set before the formats are stored, so that later sheets get the same date system
            // from the stored copy.
            if (dates_1904_) formats->use_1904_dates();
            formats_ = std::move(*formats);
        }
        std::future<Result<SharedStrings>> strings;
        if (!strings_) {
            auto started = start_reading_strings();
            if (!started) return fail(std::move(started.error()));
            strings = std::move(*started);
        }

        auto reader = read_cells(**sheet, *part);
        // The table is collected before the sheet's result is checked. A failure in the strings is
        // thus reported ahead of one in the sheet, and a good table is kept for the next call even
        // when this sheet fails. On later calls the future is not valid and the stored table is
        // used.
        if (strings.valid()) {
            auto table = strings.get();
            if (!table) return fail(std::move(table.error()));
            strings_ = std::move(*table);
        }
        if (!reader) return fail(std::move(reader).error());
        auto filled = (*reader)->fill_shared_strings(*strings_);
        if (!filled) return fail(*part + ": " + filled.error());
        return std::move((*reader)->cells).finish();
    }

private:
    // Needs formats_ to be filled. ParserOnly reads with the XML parser alone, ScannerOnly returns
    // the scanner's error, and the remaining mode tries the scanner first and falls back to the
    // parser.
    Result<std::unique_ptr<SheetReader>> read_cells(PrefetchedEntry& sheet,
                                                    const std::string& part) const {
        auto reader = std::make_unique<SheetReader>(*formats_);
        if (reading_ == XlsxSheetReading::ParserOnly) {
            XmlStream stream(*reader, XmlNames::LocalOnly);
            auto status =
                sheet.stream([&stream](std::string_view chunk) { return stream.feed(chunk); });
            if (status) status = stream.finish();
            if (!status) return fail(part + ": " + status.error());
            return reader;
        }
        ScannedSheet scanned(*reader, *reader);
        auto status =
            sheet.stream([&scanned](std::string_view chunk) { return scanned.feed(chunk); });
        if (status) status = scanned.finish();
        if (status) return reader;
        if (reading_ == XlsxSheetReading::ScannerOnly) return fail(part + ": " + status.error());
        // Outside the scanner's form, or failing: the XML parser reads the sheet again from the
        // start and has the last word, on the cells and on the error.
        auto again = std::make_unique<SheetReader>(*formats_);
        // The prefetched stream has been used up by the scanner, so the part is read from the
        // archive again. The new reader above matters as well: the first one may hold cells from
        // before the scanner stopped, which would then be added twice.
        auto parsed = stream_part(archive_, part, kMaxSheetBytes, *again);
        if (!parsed) return fail(std::move(parsed.error()));
        return again;
    }

    Result<std::future<Result<SharedStrings>>> start_reading_strings() const {
        auto const r = find_relationship(relationships_, "sharedStrings");
        // A workbook without shared strings gets a deferred task, which starts no thread and makes
        // an empty table when get is called. worksheet_range can then treat both cases alike.
        if (!r || !archive_.contains(r->target))
            return std::async(std::launch::deferred,
                              [] { return Result<SharedStrings>(SharedStrings{}); });
        // With launch::async alone, std::async throws std::system_error when no thread can be
        // started; it is turned into a Result like the other failures.
        try {
            return std::async(std::launch::async, read_shared_strings, bytes_, r->target);
        } catch (const std::system_error& e) {
            return fail(std::string("cannot start reading the shared strings: ") + e.what());
        }
    }

    WorkbookBytes bytes_;
    ZipArchive archive_;
    std::string workbook_part_;
    XlsxSheetReading reading_;
    bool dates_1904_ = false;
    std::vector<Relationship> relationships_;
    SheetDirectory sheets_;
    // Read with the first sheet, so that their limits count as the sheet's.
    std::optional<SharedStrings> strings_;
    // SheetReader refers to this value while it reads, so it must not be replaced until the sheet
    // is done.
    std::optional<NumberFormats> formats_;
};

}  // namespace

// Reads just the relationships and the sheet list, so errors in those appear here, while errors in
// a sheet, the styles or the shared strings appear when worksheet_range is called.
Result<std::unique_ptr<Workbook>> open_xlsx(WorkbookBytes bytes, ZipArchive archive,
                                            std::string workbook_part, XlsxSheetReading reading) {
    auto workbook = std::make_unique<XlsxWorkbook>(std::move(bytes), std::move(archive),
                                                   std::move(workbook_part), reading);
    auto status = workbook->load_sheet_list();
    if (!status) return fail(std::move(status.error()));
    return std::unique_ptr<Workbook>(std::move(workbook));
}

}  // namespace zv::services::spreadsheet
