// OpenDocument spreadsheets: every sheet is a table:table in content.xml. Rows and cells
// carry repeat counts; repeated empty cells and rows only move the position, repeated values
// are stored one by one under the range's limits, which are checked for the whole repeat
// before the first copy is made.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/spreadsheet/readers.h"
#include "services/spreadsheet/xml_stream.h"
#include "util/text.h"

namespace zv::services::spreadsheet {

namespace {

constexpr std::size_t kMaxContentBytes = 256u * 1024 * 1024;
constexpr std::size_t kMaxManifestBytes = 1u * 1024 * 1024;
// No number needs more digits than this (the longest exact double has about 770).
constexpr std::size_t kMaxNumberTextBytes = 1024;
constexpr char kContentPart[] = "content.xml";
constexpr char kManifestPart[] = "META-INF/manifest.xml";

constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kCalcExtNs =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// Names are compared by namespace URI, not by prefix, because a document may bind these namespaces
// to prefixes of its own choice.
bool is(const XmlName& name, std::string_view uri, std::string_view local) {
    return name.local == local && name.uri == uri;
}

// Covered cells lie hidden under a merged cell but still take up columns. If they were not
// counted, the values to their right would move left.
bool is_cell(const XmlName& name) {
    return is(name, kTableNs, "table-cell") || is(name, kTableNs, "covered-table-cell");
}

// A repeat count: a positive number; huge values saturate rather than wrap.
std::uint64_t repeat_count(std::optional<std::string_view> text) {
    // A missing, unreadable or zero count is taken as 1, so each element moves the position by at
    // least one and never fails the sheet.
    if (!text) return 1;
    auto const value = parse_unsigned(*text, std::uint64_t{1} << 40);
    if (!value || *value == 0) return 1;
    return *value;
}

// Positions move on by repeat counts but stop far past any sheet instead of wrapping.
std::uint64_t advanced(std::uint64_t position, std::uint64_t count) {
    // A position of at most 2^50 plus a count of about 2^40 stays far inside 64 bits, so neither
    // this sum nor the later limit checks on position + repeat can wrap.
    constexpr std::uint64_t kCeiling = std::uint64_t{1} << 50;
    return std::min(position + count, kCeiling);
}

// Tracks the sheet tables of the document body, leaving out tables nested in cells.
class TableTracker {
public:
    // true when the element opens a sheet.
    bool open(const XmlName& name) {
        if (is(name, kOfficeNs, "spreadsheet")) in_spreadsheet_ = true;
        if (!is(name, kTableNs, "table")) return false;
        // Tables are counted outside the spreadsheet body too, so that open and close stay in
        // balance. A sheet raises the depth to 1 and gives true; a table inside one of its cells
        // raises it to 2 and gives false.
        ++depth_;
        return in_spreadsheet_ && depth_ == 1;
    }
    // true when the element closes a sheet.
    bool close(const XmlName& name) {
        if (is(name, kOfficeNs, "spreadsheet")) in_spreadsheet_ = false;
        if (!is(name, kTableNs, "table")) return false;
        --depth_;
        // The depth is tested after it was lowered: a nested table goes from 2 to 1 and gives
        // false, the sheet itself goes from 1 to 0 and gives true.
        return in_spreadsheet_ && depth_ == 0;
    }
    // False while the parser is inside a nested table, which is how SheetReader skips everything
    // such a table holds.
    [[nodiscard]] bool in_sheet() const { return in_spreadsheet_ && depth_ == 1; }

private:
    bool in_spreadsheet_ = false;
    int depth_ = 0;
};

// Lists the sheets in document order. A name's index here is the number SheetReader is given to
// find the same sheet again, so both must count sheets through TableTracker in the same way.
class SheetNamesReader final : public XmlHandler {
public:
    std::vector<std::string> names;

    Status start_element(const XmlName& name, const XmlAttributes& attributes) override {
        // A sheet without a name still gets an entry, an empty one; leaving it out would shift the
        // index of every sheet after it.
        if (tables_.open(name)) names.emplace_back(attributes.get(kTableNs, "name").value_or(""));
        return {};
    }
    // The answer is not needed, but the call is: it lowers the depth, and without it the second
    // sheet would look like a table nested in the first.
    Status end_element(const XmlName& name) override {
        (void)tables_.close(name);
        return {};
    }
    Status characters(std::string_view) override { return {}; }

private:
    TableTracker tables_;
};

// What a cell's attributes say before its paragraphs are read.
struct PendingCell {
    std::string value_type;     // office:value-type
    std::string extended_type;  // calcext:value-type ("error" for formula errors)
    std::optional<std::string> value;
    std::optional<std::string> date_value;
    std::optional<std::string> time_value;
    std::optional<std::string> boolean_value;
    std::optional<std::string> string_value;
    std::uint64_t repeat = 1;
};

// Copies an attribute so that it can be kept until the cell's end tag, and keeps a missing
// attribute apart from an empty one.
std::optional<std::string> owned(std::optional<std::string_view> v) {
    if (!v) return std::nullopt;
    return std::string(*v);
}

// Collects one sheet in a single pass. A cell's attributes wait in pending_ and its paragraphs in
// text_; the cell's end tag makes a value of them and puts it into row_cells_ once per repeated
// column. The row's end tag then copies row_cells_ into the builder once per repeated row. Values
// go in by rising row and column, so the builder has nothing to sort.
class SheetReader final : public XmlHandler {
public:
    explicit SheetReader(std::size_t sheet_index) : wanted_(sheet_index) {}
    RangeBuilder cells;
    bool found = false;

    Status start_element(const XmlName& name, const XmlAttributes& attributes) override {
        if (tables_.open(name)) {
            // Every sheet raises the count, wanted or not, and the old count is compared: with
            // wanted_ at 2, the third sheet becomes active.
            active_ = seen_++ == wanted_;
            found = found || active_;
            row_ = 0;
            return {};
        }
        // The tracker has already counted this element, so a nested table's own start tag stops
        // here and does not raise cell_depth_. Its end tag is skipped in end_element as well,
        // which keeps that depth in balance.
        if (!active_ || !tables_.in_sheet()) return {};
        if (in_cell_) return start_inside_cell(name, attributes);
        if (is(name, kTableNs, "table-row")) {
            // The repeat is only noted here; end_row applies it once the row's cells are known.
            row_repeat_ = repeat_count(attributes.get(kTableNs, "number-rows-repeated"));
            column_ = 0;
            row_cells_.clear();
            row_text_bytes_ = 0;
        } else if (is_cell(name)) {
            start_cell(attributes);
        }
        return {};
    }

    Status end_element(const XmlName& name) override {
        if (tables_.close(name)) {
            active_ = false;
            return {};
        }
        // Tables nested in a cell, and all they hold, are not part of the sheet.
        if (!active_ || !tables_.in_sheet() || is(name, kTableNs, "table")) return {};
        if (in_cell_) {
            // Only at depth 0 can an end tag belong to the cell itself. For a paragraph holding
            // one space element the depth goes 1, 2, 1, 0, and the next end tag closes the cell.
            if (cell_depth_ > 0) return end_inside_cell(name);
            if (is_cell(name)) return end_cell();
            return {};
        }
        if (is(name, kTableNs, "table-row")) return end_row();
        return {};
    }

    Status characters(std::string_view text) override {
        // Text between the elements of a cell, such as indentation, and the text of annotations
        // are not part of the cell's value.
        if (active_ && tables_.in_sheet() && in_cell_ && in_paragraph_ && annotation_depth_ == 0)
            return append_text(text);
        return {};
    }

private:
    void start_cell(const XmlAttributes& attributes) {
        // A fresh record, so that no attribute of the cell before is left over. in_paragraph_ and
        // annotation_depth_ were already reset by end_cell.
        pending_ = PendingCell{};
        pending_.value_type = std::string(attributes.get(kOfficeNs, "value-type").value_or(""));
        pending_.extended_type = std::string(attributes.get(kCalcExtNs, "value-type").value_or(""));
        pending_.value = owned(attributes.get(kOfficeNs, "value"));
        pending_.date_value = owned(attributes.get(kOfficeNs, "date-value"));
        pending_.time_value = owned(attributes.get(kOfficeNs, "time-value"));
        pending_.boolean_value = owned(attributes.get(kOfficeNs, "boolean-value"));
        pending_.string_value = owned(attributes.get(kOfficeNs, "string-value"));
        pending_.repeat = repeat_count(attributes.get(kTableNs, "number-columns-repeated"));
        text_.clear();
        paragraphs_ = 0;
        in_cell_ = true;
        cell_depth_ = 0;
    }

    // Paragraphs make the cell's text; spaces, tabs and line breaks are elements of their own.
    Status start_inside_cell(const XmlName& name, const XmlAttributes& attributes) {
        // Raised before any early return, because end_inside_cell lowers it for every element,
        // whether its content was used or not.
        ++cell_depth_;
        if (is(name, kOfficeNs, "annotation")) ++annotation_depth_;
        if (annotation_depth_ > 0) return {};
        if (is(name, kTextNs, "p") || is(name, kTextNs, "h")) {
            // The break goes before every paragraph but the first, so "a" and "b" become "a", a
            // line break and "b", with none at the end. An empty first paragraph counts too.
            if (paragraphs_++ > 0) {
                auto status = append_text("\n");
                if (!status) return status;
            }
            in_paragraph_ = true;
            return {};
        }
        if (!in_paragraph_) return {};
        if (is(name, kTextNs, "s")) {
            std::uint64_t const count = repeat_count(attributes.get(kTextNs, "c"));
            // Checked before the string is built: the count comes from the file and could
            // otherwise ask for a huge run of spaces.
            if (count > kMaxCellTextBytes) return text_too_long();
            return append_text(std::string(static_cast<std::size_t>(count), ' '));
        }
        if (is(name, kTextNs, "tab")) return append_text("\t");
        if (is(name, kTextNs, "line-break")) return append_text("\n");
        return {};
    }

    Status end_inside_cell(const XmlName& name) {
        --cell_depth_;
        // Paragraph ends inside an annotation leave in_paragraph_ alone, so an annotation in the
        // middle of a paragraph does not cut off the text that follows it.
        if (is(name, kOfficeNs, "annotation"))
            --annotation_depth_;
        else if (annotation_depth_ == 0 && (is(name, kTextNs, "p") || is(name, kTextNs, "h")))
            in_paragraph_ = false;
        return {};
    }

    Status append_text(std::string_view text) {
        // Tested before appending, so text_ never grows past the limit however many pieces the
        // text arrives in.
        if (text_.size() + text.size() > kMaxCellTextBytes) return text_too_long();
        text_.append(text);
        return {};
    }

    Status text_too_long() const { return cell_text_too_long(row_, column_); }

    // Chooses the value by the declared type, once the whole cell has been read. Numbers,
    // booleans, dates and times come from their attributes and not from the text shown, which is
    // formatted for display: a cell showing 12.5% carries 0.125, and that is the Float returned.
    Result<Cell> make_cell() {
        auto const& p = pending_;
        // Tested ahead of the value type, so a formula error stays an error whatever type is given
        // beside it. The text shown serves as its code.
        if (p.extended_type == "error") return Cell{ErrorValue{text_}};
        std::string_view const type = p.value_type;
        if (type == "float" || type == "percentage" || type == "currency") {
            // The length is checked before parsing, which also bounds the failure message below
            // that quotes the text.
            if (p.value && p.value->size() > kMaxNumberTextBytes)
                return fail("number text longer than " + std::to_string(kMaxNumberTextBytes) +
                            " bytes");
            auto const number = p.value ? parse_f64(*p.value) : std::nullopt;
            // A numeric cell without a value attribute fails here too, just like one whose value
            // cannot be parsed.
            if (!number) return fail("invalid number " + p.value.value_or(""));
            return Cell{Float{*number}};
        }
        if (type == "boolean") {
            std::string const v = p.boolean_value.value_or("");
            if (v == "true") return Cell{Boolean{true}};
            if (v == "false") return Cell{Boolean{false}};
            return fail("invalid boolean " + v);
        }
        // Dates and times are passed on as the attribute's text, not turned into serial numbers. A
        // missing attribute gives an empty text, not a failure.
        if (type == "date") return Cell{DateTimeText{p.date_value.value_or("")}};
        if (type == "time") return Cell{DurationText{p.time_value.value_or("")}};
        // The attribute wins over the paragraphs when both are there, even if it is empty.
        if (type == "string") return Cell{Text{p.string_value ? *p.string_value : text_}};
        // A cell without a type is empty unless it still shows text.
        if (paragraphs_ > 0 && !text_.empty()) return Cell{Text{text_}};
        return Cell{Empty{}};
    }

    // Turns the finished cell into stored values. A 10-byte text repeated 3 times from column 4 is
    // stored at columns 4, 5 and 6, adds 30 bytes to the row and leaves column_ at 7. An empty
    // cell skips all the checks and only moves the column.
    Status end_cell() {
        in_cell_ = false;
        in_paragraph_ = false;
        annotation_depth_ = 0;
        auto cell = make_cell();
        if (!cell) return fail("cell " + cell_name(row_, column_) + ": " + cell.error());
        if (!is_empty(*cell)) {
            // A repeated value is stored once per column; beyond the sheet's width it fails.
            if (column_ + pending_.repeat > kMaxSheetColumns)
                return fail("cell " + cell_name(row_, column_) + " repeats beyond the sheet's " +
                            std::to_string(kMaxSheetColumns) + " columns");
            std::uint64_t const text = cell_text_bytes(*cell);
            if (text > kMaxCellTextBytes) return text_too_long();
            // Both factors have just been held to their limits, so the product stays small. Moving
            // this line above those checks would lose that.
            std::uint64_t const repeated_text = text * pending_.repeat;
            // The cells of the open row are not in the builder yet, so they are counted in here
            // along with the new copies.
            auto status = cells.expect_more(row_cells_.size() + pending_.repeat,
                                            row_text_bytes_ + repeated_text);
            if (!status) return status;
            for (std::uint64_t k = 0; k < pending_.repeat; ++k)
                row_cells_.emplace_back(column_ + k, *cell);
            row_text_bytes_ += repeated_text;
        }
        column_ = advanced(column_, pending_.repeat);
        return {};
    }

    // Stores the row as often as it repeats. Two cells of 5 bytes each in a row repeated 3 times
    // are announced as 6 cells and 30 bytes, then written to rows row_, row_ + 1 and row_ + 2.
    Status end_row() {
        if (!row_cells_.empty()) {
            // This comes before the products below, so row_repeat_ is no larger than the sheet's
            // height when they are formed. Rows without values never get here, so a long empty
            // tail is no failure.
            if (row_ + row_repeat_ > kMaxSheetRows)
                return fail("row " + std::to_string(row_ + 1) + " repeats beyond the sheet's " +
                            std::to_string(kMaxSheetRows) + " rows");
            auto status =
                cells.expect_more(row_cells_.size() * row_repeat_, row_text_bytes_ * row_repeat_);
            if (!status) return status;
            // The last copy takes the row's own cells.
            for (std::uint64_t k = 0; k < row_repeat_; ++k) {
                bool const last = k + 1 == row_repeat_;
                for (auto& [column, cell] : row_cells_) {
                    auto added = cells.add(row_ + k, column, last ? std::move(cell) : cell);
                    if (!added) return added;
                }
            }
        }
        row_ = advanced(row_, row_repeat_);
        return {};
    }

    std::size_t wanted_;
    std::size_t seen_ = 0;
    bool active_ = false;
    TableTracker tables_;
    std::uint64_t row_ = 0;
    std::uint64_t row_repeat_ = 1;
    std::uint64_t column_ = 0;
    // Column and value of each filled cell in the open row, by rising column.
    std::vector<std::pair<std::uint64_t, Cell>> row_cells_;
    std::uint64_t row_text_bytes_ = 0;  // of row_cells_
    PendingCell pending_;
    std::string text_;
    int paragraphs_ = 0;
    bool in_cell_ = false;
    // Elements open inside the current cell, without the cell itself and without anything in a
    // nested table.
    int cell_depth_ = 0;
    bool in_paragraph_ = false;
    int annotation_depth_ = 0;
};

// Runs the whole of content.xml through the handler chunk by chunk, so the inflated document is
// never held in one piece. finish is called only when every chunk was accepted; a failure on the
// way keeps its own message.
Status stream_content(const ZipArchive& archive, XmlHandler& handler) {
    XmlStream stream(handler, XmlNames::Namespaced);
    auto status = archive.stream(kContentPart, kMaxContentBytes,
                                 [&stream](std::string_view chunk) { return stream.feed(chunk); });
    if (status) status = stream.finish();
    if (!status) return fail(std::string(kContentPart) + ": " + status.error());
    return {};
}

class OdsWorkbook final : public Workbook {
public:
    OdsWorkbook(WorkbookBytes bytes, ZipArchive archive)
        : bytes_(std::move(bytes)), archive_(std::move(archive)) {}

    Status load_sheet_list() {
        if (archive_.contains(kManifestPart)) {
            auto manifest = archive_.read(kManifestPart, kMaxManifestBytes);
            if (!manifest) return fail(std::move(manifest.error()));
            // A plain search of the manifest text is enough here. It comes before content.xml is
            // parsed, so an encrypted workbook is reported as such and not as broken XML.
            if (manifest->find("encryption-data") != std::string::npos)
                return fail("the workbook is encrypted");
        }
        SheetNamesReader reader;
        auto status = stream_content(archive_, reader);
        if (!status) return status;
        names_ = std::move(reader.names);
        return {};
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    // Each call streams content.xml again from its start, since nothing but the names is kept from
    // the first pass. Of sheets with the same name the first is read.
    Result<Range> worksheet_range(std::string_view sheet_name) override {
        std::size_t index = 0;
        while (index < names_.size() && names_[index] != sheet_name) ++index;
        if (index == names_.size()) return fail("no sheet named " + std::string(sheet_name));
        SheetReader reader(index);
        auto status = stream_content(archive_, reader);
        if (!status) return fail(std::move(status.error()));
        if (!reader.found) return fail("sheet " + std::string(sheet_name) + " is missing");
        return std::move(reader.cells).finish();
    }

private:
    // Declared ahead of archive_ and therefore destroyed after it.
    WorkbookBytes bytes_;
    ZipArchive archive_;
    std::vector<std::string> names_;
};

}  // namespace

Result<std::unique_ptr<Workbook>> open_ods(WorkbookBytes bytes, ZipArchive archive) {
    auto workbook = std::make_unique<OdsWorkbook>(std::move(bytes), std::move(archive));
    auto status = workbook->load_sheet_list();
    if (!status) return fail(std::move(status.error()));
    return std::unique_ptr<Workbook>(std::move(workbook));
}

}  // namespace zv::services::spreadsheet
