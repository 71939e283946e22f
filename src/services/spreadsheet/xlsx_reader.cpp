// Office Open XML workbooks: workbook.xml for the sheets, sharedStrings.xml, styles.xml for
// the number formats that make a number a date, and each sheet's XML read as a stream.

#include <optional>
#include <string>
#include <vector>

#include "services/spreadsheet/cell_reference.h"
#include "services/spreadsheet/number_format.h"
#include "services/spreadsheet/package_relationships.h"
#include "services/spreadsheet/readers.h"
#include "services/spreadsheet/shared_strings.h"
#include "services/spreadsheet/text_codec.h"
#include "services/spreadsheet/xml_stream.h"
#include "util/text.h"

namespace zv::spreadsheet {

namespace {

constexpr std::size_t kMaxWorkbookPartBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxSharedStringsBytes = 128u * 1024 * 1024;
constexpr std::size_t kMaxStylesBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxSheetBytes = 256u * 1024 * 1024;

std::optional<std::uint32_t> parse_u32(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    auto const value = parse_unsigned(*text, 0xFFFFFFFFu);
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

struct SheetEntry {
    std::string name;
    std::string relationship_id;
};

// <sheets><sheet name="..." r:id="..."/></sheets>
class WorkbookPartReader final : public XmlHandler {
  public:
    std::vector<SheetEntry> sheets;

    Status start_element(const XmlName& name, const XmlAttributes& attributes) override {
        if (name.local != "sheet") return {};
        auto const sheet_name = attributes.get("name");
        if (!sheet_name) return fail("a sheet without a name");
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
            if (id) formats_.define_format(*id, attributes.get("formatCode").value_or(""));
        } else if (name.local == "cellXfs") {
            in_cell_xfs_ = true;
        } else if (name.local == "xf" && in_cell_xfs_) {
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

// <sheetData><row r="1"><c r="A1" t="s" s="2"><v>0</v></c>...</row></sheetData>
class SheetReader final : public XmlHandler {
  public:
    SheetReader(const SharedStrings& strings, const NumberFormats& formats)
        : strings_(strings), formats_(formats) {}
    RangeBuilder cells;

    Status start_element(const XmlName& name, const XmlAttributes& attributes) override {
        std::string_view const local = name.local;
        if (local == "row") return start_row(attributes);
        if (local == "c") return start_cell(attributes);
        if (!in_cell_) return {};
        if (local == "v") {
            in_value_ = true;
        } else if (local == "is") {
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

  private:
    Status start_row(const XmlAttributes& attributes) {
        if (auto const r = attributes.get("r")) {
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

    Status start_cell(const XmlAttributes& attributes) {
        // A cell without a reference follows the one before it.
        position_ = CellPosition{row_, next_column_};
        if (auto const r = attributes.get("r")) {
            auto const position = parse_cell_reference(*r);
            if (!position) return fail("invalid cell reference " + std::string(*r));
            position_ = *position;
        }
        type_ = std::string(attributes.get("t").value_or("n"));
        style_ = parse_u32(attributes.get("s")).value_or(0);
        value_.clear();
        inline_.clear();
        has_inline_ = false;
        in_cell_ = true;
        return {};
    }

    Status end_cell() {
        in_cell_ = false;
        in_value_ = false;
        in_inline_text_ = false;
        next_column_ = position_.column + 1;
        auto cell = make_cell();
        if (!cell)
            return fail("cell " + cell_name(position_.row, position_.column) + ": " + cell.error());
        return cells.add(position_.row, position_.column, std::move(*cell));
    }

    Result<Cell> make_cell() const {
        if (type_ == "s") {
            if (value_.empty()) return Cell{Empty{}};
            auto const index = parse_unsigned(value_, ~std::uint64_t{0});
            auto const text = index ? strings_.get(*index) : std::nullopt;
            if (!text) return fail("shared string " + value_ + " does not exist");
            return Cell{Text{std::string(*text)}};
        }
        if (type_ == "inlineStr" || (has_inline_ && type_ == "n"))
            return Cell{Text{decode_ooxml_escapes(inline_)}};
        if (type_ == "str") return Cell{Text{decode_ooxml_escapes(value_)}};
        if (value_.empty()) return Cell{Empty{}};  // a formatted cell without a value
        if (type_ == "b") {
            if (value_ == "1" || value_ == "true") return Cell{Boolean{true}};
            if (value_ == "0" || value_ == "false") return Cell{Boolean{false}};
            return fail("invalid boolean " + value_);
        }
        if (type_ == "e") return Cell{ErrorValue{value_}};
        if (type_ == "d") return Cell{DateTimeText{value_}};
        if (type_ != "n") return fail("unknown cell type " + type_);
        auto const number = parse_f64(value_);
        if (!number) return fail("invalid number " + value_);
        return formats_.number_cell(*number, style_);
    }

    const SharedStrings& strings_;
    const NumberFormats& formats_;
    std::uint64_t row_ = 0;
    std::uint64_t next_row_ = 0;
    std::uint64_t next_column_ = 0;
    CellPosition position_;
    std::string type_;
    std::uint32_t style_ = 0;
    std::string value_;
    std::string inline_;
    bool in_cell_ = false;
    bool in_value_ = false;
    bool has_inline_ = false;
    bool in_inline_text_ = false;
    int phonetic_depth_ = 0;
};

Status stream_part(const ZipArchive& archive, const std::string& part, std::size_t limit,
                   XmlHandler& handler) {
    XmlStream stream(handler);
    auto status = archive.stream(part, limit,
                                 [&stream](std::string_view chunk) { return stream.feed(chunk); });
    if (status) status = stream.finish();
    if (!status) return fail(part + ": " + status.error());
    return {};
}

class XlsxWorkbook final : public Workbook {
  public:
    XlsxWorkbook(WorkbookBytes bytes, ZipArchive archive, std::string workbook_part)
        : bytes_(std::move(bytes)),
          archive_(std::move(archive)),
          workbook_part_(std::move(workbook_part)) {}

    Status load_sheet_list() {
        auto relationships = read_relationships(archive_, workbook_part_);
        if (!relationships) return fail(std::move(relationships.error()));
        relationships_ = std::move(*relationships);
        WorkbookPartReader reader;
        auto status = stream_part(archive_, workbook_part_, kMaxWorkbookPartBytes, reader);
        if (!status) return status;
        for (auto& sheet : reader.sheets) {
            std::string part;
            for (auto const& r : relationships_)
                if (r.id == sheet.relationship_id) part = r.target;
            names_.push_back(std::move(sheet.name));
            parts_.push_back(std::move(part));
        }
        return {};
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    Result<Range> worksheet_range(std::string_view sheet_name) override {
        std::size_t index = 0;
        while (index < names_.size() && names_[index] != sheet_name) ++index;
        if (index == names_.size()) return fail("no sheet named " + std::string(sheet_name));
        if (parts_[index].empty() || !archive_.contains(parts_[index]))
            return fail("the part of sheet " + std::string(sheet_name) + " is missing");
        auto loaded = load_shared_parts();
        if (!loaded) return fail(std::move(loaded.error()));
        SheetReader reader(strings_, formats_);
        auto status = stream_part(archive_, parts_[index], kMaxSheetBytes, reader);
        if (!status) return fail(std::move(status.error()));
        return std::move(reader.cells).finish();
    }

  private:
    // Shared strings and styles are read with the first sheet, under the sheet's limits.
    Status load_shared_parts() {
        if (shared_loaded_) return {};
        SharedStrings strings;
        NumberFormats formats;
        if (auto const r = find_relationship(relationships_, "sharedStrings");
            r && archive_.contains(r->target)) {
            SharedStringsReader reader;
            auto status = stream_part(archive_, r->target, kMaxSharedStringsBytes, reader);
            if (!status) return status;
            strings = std::move(reader.strings);
        }
        if (auto const r = find_relationship(relationships_, "styles");
            r && archive_.contains(r->target)) {
            StylesReader reader(formats);
            auto status = stream_part(archive_, r->target, kMaxStylesBytes, reader);
            if (!status) return status;
        }
        strings_ = std::move(strings);
        formats_ = std::move(formats);
        shared_loaded_ = true;
        return {};
    }

    WorkbookBytes bytes_;
    ZipArchive archive_;
    std::string workbook_part_;
    std::vector<Relationship> relationships_;
    std::vector<std::string> names_;
    std::vector<std::string> parts_;
    SharedStrings strings_;
    NumberFormats formats_;
    bool shared_loaded_ = false;
};

}  // namespace

Result<std::unique_ptr<Workbook>> open_xlsx(WorkbookBytes bytes, ZipArchive archive,
                                            std::string workbook_part) {
    auto workbook = std::make_unique<XlsxWorkbook>(std::move(bytes), std::move(archive),
                                                   std::move(workbook_part));
    auto status = workbook->load_sheet_list();
    if (!status) return fail(std::move(status.error()));
    return std::unique_ptr<Workbook>(std::move(workbook));
}

}  // namespace zv::spreadsheet
